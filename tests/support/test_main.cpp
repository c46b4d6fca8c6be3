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
    int result = 0;
    {
        QCoreApplication application(argc, argv);
        result = RUN_ALL_TESTS();
    }
    // The run's leak check comes once the application object has handed
    // back what it keeps for its whole life (fontconfig's cache, whose
    // blocks would otherwise each be looked up by the symbolizer).
    return quorl::testing::finishRun(arguments, result);
}
