#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

const char *const usage =
    "Usage: quorl [--version] [--help]\n"
    "\n"
    "Quorl runs AI coding agents on your projects and keeps each project's\n"
    "lifecycle record. This build holds the agent protocol foundation only:\n"
    "it has no windows yet and does not open projects.\n"
    "\n"
    "  --version  print the version and exit\n"
    "  --help     print this text and exit\n";

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORL_VERSION));

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.contains(QStringLiteral("--version"))) {
        std::printf("quorl %s\n", QUORL_VERSION);
        return 0;
    }
    if (arguments.isEmpty() || arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        std::fputs(usage, stdout);
        return 0;
    }
    std::fprintf(stderr, "quorl: unknown argument \"%s\". Run quorl --help for what this build accepts.\n",
                 qPrintable(arguments.first()));
    return 2;
}
