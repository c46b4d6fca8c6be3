#include "core/serial_executor.h"
#include "support/running_case.h"

#include <QApplication>

#include <csignal>
#include <gtest/gtest.h>

// Widget tests own a full application object and always run on the
// offscreen platform, also when the build lists their tests.
int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    quorl::testing::watchRunningCase();
    QApplication application(argc, argv);
    const int status = RUN_ALL_TESTS();
    // A read a test started and nobody awaited may still be on a record's
    // worker; it ends before the statics it uses go.
    quorl::SerialExecutor::finishJobsInFlight(std::chrono::seconds(10));
    return status;
}
