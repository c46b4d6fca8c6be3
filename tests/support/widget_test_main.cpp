#include "support/running_case.h"
#include "widgets/style/focus_rescue.h"
#include "widgets/text/plain_labels.h"

#include <QApplication>

#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Widget tests own a full application object and always run on the
// offscreen platform, also when the build lists their tests.
int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::vector<std::string> arguments(argv, argv + argc);
    ::testing::InitGoogleTest(&argc, argv);
    quorl::testing::watchRunningCase();
    int result = 0;
    {
        QApplication application(argc, argv);
        // As the program has it: views rely on the keyboard staying in
        // place when they draw a control anew.
        const quorl::FocusRescue focusRescue;
        // Every label and tooltip draws its text as written, as in the program.
        const quorl::PlainLabels plainLabels;
        result = RUN_ALL_TESTS();
    }
    // The run's leak check comes once the application object has handed
    // back what it keeps for its whole life (fontconfig's cache, whose
    // blocks would otherwise each be looked up by the symbolizer).
    return quorl::testing::finishRun(arguments, result);
}
