#include "screens/screen_catalog.h"
#include "screens/screen_rendering.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/focus_rescue.h"
#include "widgets/style/reading_tab_order.h"
#include "widgets/style/thin_scroll_bars.h"
#include "widgets/text/plain_labels.h"
#include "widgets/buttons/button_looks.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// What the scenes write (their records, projects and homes) is thrown away
// with each scene, so it goes to the machine's memory file system when it has
// one: there the records' and files' syncs cost nothing, where on a disk they
// are much of a run's time. A folder the caller chose through TMPDIR stays.
std::unique_ptr<QTemporaryDir> screensMemoryTemporaryFolder()
{
    if (!qEnvironmentVariableIsEmpty("TMPDIR"))
        return nullptr;
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    if (!memory.isDir() || !memory.isWritable())
        return nullptr;
    auto folder = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/quorl-screens-XXXXXX"));
    if (!folder->isValid())
        return nullptr;
    qputenv("TMPDIR", QFile::encodeName(folder->path()));
    return folder;
}

} // namespace

// Draws the screens of every area (or of the one named) into a folder, and
// fails when any scene could not be drawn cleanly.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setStyle(new quorl::ThinScrollBarStyle);
    // Alerts and questions draw their buttons in the application's looks.
    quorl::drawAlertButtonsInVerdictLooks();
    // Tab goes through every scene in reading order, and the keyboard stays
    // in place when a control is drawn anew, as in the program.
    const quorl::ReadingTabOrder readingTabOrder;
    const quorl::FocusRescue focusRescue;
    // Every label and tooltip draws its text as written, as in the program.
    const quorl::PlainLabels plainLabels;
    // Every window reads as a frame to assistive technology, as in the program.
    quorl::announceWindowsAsFrames();
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("The folder the screens are written to."));
    const QCommandLineOption area(QStringLiteral("area"), QStringLiteral("Draw only this area."),
                                  QStringLiteral("area"));
    parser.addOption(area);
    const QCommandLineOption share(QStringLiteral("share"),
                                   QStringLiteral("Draw only share i of n of the scenes, so that n processes draw "
                                                  "them all between them."),
                                   QStringLiteral("i/n"));
    parser.addOption(share);
    const QCommandLineOption press(QStringLiteral("press"),
                                   QStringLiteral("Also press every control of each window once by the keyboard, and "
                                                  "fail a scene where the focus then lands wrong."));
    parser.addOption(press);
    parser.process(application);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(1);

    quorl::testing::ScreenShare part;
    if (parser.isSet(share)) {
        const QStringList numbers = parser.value(share).split(QLatin1Char('/'));
        bool indexRead = false;
        bool countRead = false;
        if (numbers.size() == 2) {
            part.index = numbers.at(0).toInt(&indexRead) - 1;
            part.count = numbers.at(1).toInt(&countRead);
        }
        if (!indexRead || !countRead || part.count < 1 || part.index < 0 || part.index >= part.count) {
            std::fprintf(stderr, "The share %s is not i/n with 1 <= i <= n.\n", qUtf8Printable(parser.value(share)));
            return 1;
        }
    }

    const std::unique_ptr<QTemporaryDir> temporary = screensMemoryTemporaryFolder();
    const quorl::testing::ScreenRun run = quorl::testing::renderScreens(
        quorl::testing::allScreens(), parser.positionalArguments().first(), parser.value(area), part,
        parser.isSet(press));
    for (const QString &failure : run.failures)
        std::fprintf(stderr, "%s\n", qUtf8Printable(failure));
    std::printf("%d files written, %d scenes failed\n", run.written, int(run.failures.size()));
    return run.failures.isEmpty() && run.written > 0 ? 0 : 1;
}
