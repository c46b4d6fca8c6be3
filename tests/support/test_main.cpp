#include "core/serial_executor.h"
#include "support/running_case.h"

#include <QCoreApplication>

#include <csignal>
#include <gtest/gtest.h>

// Every test binary owns one Qt application object so that coroutines,
// timers and child-process notifiers have an event loop to run on.
int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    ::testing::InitGoogleTest(&argc, argv);
    quorl::testing::watchRunningCase();
    QCoreApplication application(argc, argv);
    const int status = RUN_ALL_TESTS();
    // A read a test started and nobody awaited may still be on a record's
    // worker; it ends before the statics it uses go.
    quorl::SerialExecutor::finishJobsInFlight(std::chrono::seconds(10));
    return status;
}
