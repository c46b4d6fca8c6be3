// A start of the application cut down to its claim on the state folder:
// `instance_child <state folder> <link>` either becomes the running one,
// says "running" and prints each request it receives until its standard
// input closes, or hands its link over, says "handed over" and leaves.
// Kept waiting, it prints "still waiting: " and the sentence a window would
// show; its standard input closing then stops the wait ("gave up").
#include "shell/start/single_instance.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>

#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3)
        return 2;
    quorl::SingleInstance instance{std::filesystem::path(argv[1])};
    instance.stillWaiting = [](const std::string &sentence) {
        std::printf("still waiting: %s\n", sentence.c_str());
        std::fflush(stdout);
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    bool running = false;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) > 0)
            return;
        input.setEnabled(false);
        if (running)
            QCoreApplication::quit();
        else
            instance.stopWaiting();
    });
    switch (instance.claim({{argv[2]}, std::nullopt})) {
        case quorl::InstanceClaim::handedOver:
            std::printf("handed over\n");
            return 0;
        case quorl::InstanceClaim::gaveUp:
            std::printf("gave up\n");
            return 3;
        case quorl::InstanceClaim::refused:
            std::fprintf(stderr, "%s\n", qPrintable(instance.issue()));
            return 1;
        case quorl::InstanceClaim::first:
            break;
    }
    if (!instance.listen()) {
        std::fprintf(stderr, "%s\n", qPrintable(instance.issue()));
        return 1;
    }
    QObject::connect(&instance, &quorl::SingleInstance::received, [](const quorl::InstanceRequest &request) {
        for (const std::string &url : request.urls)
            std::printf("received %s\n", url.c_str());
        std::fflush(stdout);
    });
    running = true;
    std::printf("running\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
