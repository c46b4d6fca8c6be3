#include "support/running_case.h"

#include <QCoreApplication>

#include <csignal>
#include <string>
#include <vector>
#include <gtest/gtest.h>

// Every test binary owns one Qt application object so that coroutines,
// timers and child-process notifiers have an event loop to run on.
int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> arguments(argv, argv + argc);
    ::testing::InitGoogleTest(&argc, argv);
    quorl::testing::watchRunningCase();
    QCoreApplication application(argc, argv);
    return quorl::testing::finishRun(arguments, RUN_ALL_TESTS());
}
