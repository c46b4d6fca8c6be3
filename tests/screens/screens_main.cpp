#include "screens/screen_catalog.h"
#include "screens/screen_rendering.h"
#include "platform/views/thin_scroll_bars.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

// Draws the screens of every area (or of the one named) into a folder, and
// fails when any scene could not be drawn cleanly.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setStyle(new quorl::ThinScrollBarStyle);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("The folder the screens are written to."));
    const QCommandLineOption area(QStringLiteral("area"), QStringLiteral("Draw only this area."),
                                  QStringLiteral("area"));
    parser.addOption(area);
    parser.process(application);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(1);

    const quorl::testing::ScreenRun run = quorl::testing::renderScreens(
        quorl::testing::allScreens(), parser.positionalArguments().first(), parser.value(area));
    for (const QString &failure : run.failures)
        std::fprintf(stderr, "%s\n", qUtf8Printable(failure));
    std::printf("%d files written, %d scenes failed\n", run.written, int(run.failures.size()));
    return run.failures.isEmpty() && run.written > 0 ? 0 : 1;
}
