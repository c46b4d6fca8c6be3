#include "platform/views/scene_registry.h"
#include "platform/watching/inotify_file_watching.h"
#include "shell/documents/log_document.h"
#include "shell/documents/log_tail.h"
#include "shell/documents/native_documents.h"
#include "support/main_thread_stretch.h"
#include "support/manual_clock.h"
#include "support/wait_until.h"
#include "window_kit/text/plain_text_view.h"

#include <QTemporaryDir>

#include <chrono>
#include <fstream>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace fs = std::filesystem;

class LogDocumentTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fs::path root = fs::path(dir.path().toStdString());
    InotifyFileWatching watching;
    testing::ManualClock clock;
    SceneRegistry scenes;
    NativeDocuments documents{scenes, {watching, clock, {}, {}, {}, {}}};

    fs::path log(const std::string &name, const std::string &contents)
    {
        std::ofstream(root / name, std::ios::binary) << contents;
        return root / name;
    }
    static void append(const fs::path &file, const std::string &bytes)
    {
        std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
    }
    static bool settles(LogDocument *window) { return testing::waitUntil([&] { return window->isSettled(); }); }
    static QString textOf(LogDocument *window) { return window->textView()->toPlainText(); }
    // Lets the watch report the change, then moves the clock past the pause
    // that folds a burst of writes into one read.
    void reread(LogDocument *window)
    {
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
        clock.advance(150ms);
        ASSERT_TRUE(settles(window));
    }
};

TEST_F(LogDocumentTest, AHugeLogOpensAtItsEndWithoutHoldingTheMainThread)
{
    // A small log first, so the window's fonts and styles are made before
    // the measure starts.
    LogDocument *warm = documents.openLog(log("warm.log", "ready\n"));
    ASSERT_TRUE(warm && settles(warm));

    const fs::path big = root / "server.log";
    const std::int64_t size = 200LL * 1024 * 1024;
    {
        // Sparse up to the last 3 MiB, which are lines of text.
        const int file = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(file, 0);
        std::string lines;
        for (int number = 0; lines.size() < 3u * 1024 * 1024; ++number)
            lines += "GET /basket/" + std::to_string(number) + " 200 in 3 ms\n";
        lines.resize(3u * 1024 * 1024);
        lines.back() = '\n';
        ASSERT_EQ(::ftruncate(file, size - static_cast<std::int64_t>(lines.size())), 0);
        ASSERT_EQ(::lseek(file, 0, SEEK_END), size - static_cast<std::int64_t>(lines.size()));
        ASSERT_EQ(::write(file, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
        ::close(file);
    }

    testing::MainThreadStretchWatch watch;
    LogDocument *window = documents.openLog(big);
    ASSERT_TRUE(window && settles(window));
    EXPECT_LE(watch.stop().count(), testing::longestMainThreadStretchAllowed().count())
        << "the longest stretch of the main thread, in microseconds of its own time";

    const QString text = textOf(window);
    const std::int64_t shown = text.toUtf8().size();
    EXPECT_LE(shown, LogTail::shownLimit);
    EXPECT_GT(shown, LogTail::shownLimit - 100);
    EXPECT_TRUE(text.startsWith(u"GET /basket/"_s)) << text.left(40).toStdString();
    EXPECT_EQ(window->noteLine(), LogTail::leftOutLine(size - shown));
    EXPECT_EQ(window->noteLine(), u"The beginning of this log (207.6 MB) is left out; this is its end."_s);
    EXPECT_EQ(documents.openLog(root / "." / "server.log"), window);
}

TEST_F(LogDocumentTest, ALineWithoutEndIsShownBrokenWithoutHoldingTheMainThread)
{
    LogDocument *warm = documents.openLog(log("warm.log", "ready\n"));
    ASSERT_TRUE(warm && settles(warm));

    // A dump without line ends, as a program writes a blob on one line, then
    // a line end right where a shown line is at its longest.
    const std::string dump(200'000, 'x');
    const std::string exact(std::size_t(LogDocument::longestShownLine), 'y');
    const fs::path path = log("dump.log", dump + "\n" + exact + "\nend\n");
    testing::MainThreadStretchWatch watch;
    LogDocument *window = documents.openLog(path);
    ASSERT_TRUE(window && settles(window));
    EXPECT_LE(watch.stop().count(), testing::longestMainThreadStretchAllowed().count())
        << "the longest stretch of the main thread, in microseconds of its own time";

    const QStringList lines = textOf(window).split(u'\n');
    for (const QString &line : lines)
        EXPECT_LE(line.size(), LogDocument::longestShownLine);
    const qsizetype longest = LogDocument::longestShownLine;
    const qsizetype dumpLines = (qsizetype(dump.size()) + longest - 1) / longest;
    ASSERT_EQ(lines.size(), dumpLines + 3);
    EXPECT_EQ(lines.mid(0, dumpLines).join(QString()), QString::fromStdString(dump));
    EXPECT_EQ(lines.at(dumpLines), QString::fromStdString(exact));
    EXPECT_EQ(lines.at(dumpLines + 1), u"end"_s);

    // A line that goes on in what is appended later is broken where it
    // reaches its longest as well.
    append(path, std::string(std::size_t(LogDocument::longestShownLine) - 10, 'a'));
    reread(window);
    append(path, std::string(20, 'b') + "\n");
    reread(window);
    const QStringList grown = textOf(window).split(u'\n');
    ASSERT_EQ(grown.size(), lines.size() + 2);
    EXPECT_EQ(grown.at(grown.size() - 3), QString(LogDocument::longestShownLine - 10, u'a') + QString(10, u'b'));
    EXPECT_EQ(grown.at(grown.size() - 2), QString(10, u'b'));
}

TEST_F(LogDocumentTest, AChangeReadsOnlyWhatWasAppended)
{
    const fs::path path = log("setup.log", "npm install\n");
    LogDocument *window = documents.openLog(path);
    ASSERT_TRUE(window && settles(window));
    EXPECT_EQ(textOf(window), u"npm install\n"_s);
    EXPECT_EQ(window->noteLine(), u""_s);
    EXPECT_TRUE(window->textView()->isReadOnly());

    // What is already shown is not read again, even when it changed.
    {
        std::fstream rewrite(path, std::ios::binary | std::ios::in | std::ios::out);
        rewrite << "NPM";
    }
    append(path, "added 3 packages\n");
    reread(window);
    EXPECT_EQ(textOf(window), u"npm install\nadded 3 packages\n"_s);

    // A character half written waits for its other half.
    append(path, "caf\xC3");
    reread(window);
    EXPECT_EQ(textOf(window), u"npm install\nadded 3 packages\ncaf"_s);
    append(path, "\xA9\n");
    reread(window);
    EXPECT_EQ(textOf(window), u"npm install\nadded 3 packages\ncafé\n"_s);

    // A log that shrank, as a new run writes it afresh, is shown anew.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "second run\n";
    reread(window);
    EXPECT_EQ(textOf(window), u"second run\n"_s);
}

TEST_F(LogDocumentTest, ALogWrittenWithoutPauseIsShownAsItGrows)
{
    const fs::path path = log("server.log", "listening\n");
    LogDocument *window = documents.openLog(path);
    ASSERT_TRUE(window && settles(window));

    // A server that writes a line every tenth of a second never pauses as
    // long as the window waits for a burst to end.
    for (int request = 0; request < 10; ++request) {
        append(path, "GET /" + std::to_string(request) + "\n");
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
        clock.advance(100ms);
    }
    EXPECT_TRUE(testing::waitUntil([&] { return textOf(window).contains(u"GET /5\n"_s); }))
        << textOf(window).toStdString();
}

// What a log wrote while it was shown stayed in view, all of it: a server
// writing all day filled the memory with it.
TEST_F(LogDocumentTest, ALogThatGrowsWhileShownKeepsOnlyItsEndInView)
{
    const std::string line = "GET /basket/12345 200 in 3 ms\n";
    std::string part;
    while (part.size() < 1024 * 1024)
        part += line;
    const fs::path path = log("server.log", part);
    LogDocument *window = documents.openLog(path);
    ASSERT_TRUE(window && settles(window));
    EXPECT_EQ(window->noteLine(), u""_s);
    testing::MainThreadStretchWatch watch;
    for (int more = 0; more < 5; ++more) {
        append(path, part);
        reread(window);
    }
    EXPECT_LE(watch.stop().count(), testing::longestMainThreadStretchAllowed().count())
        << "the longest stretch of the main thread, in microseconds of its own time";
    const QString shown = textOf(window);
    const std::int64_t limit = LogTail::shownLimit;
    EXPECT_LE(shown.size(), limit + limit / 4);
    EXPECT_GE(shown.size(), limit);
    EXPECT_TRUE(shown.startsWith(u"GET /basket/"_s)) << shown.left(40).toStdString();
    EXPECT_TRUE(shown.endsWith(QString::fromStdString(line)));
    EXPECT_EQ(window->noteLine(), LogTail::leftOutLine(std::int64_t(6 * part.size()) - shown.toUtf8().size()));
}

TEST_F(LogDocumentTest, SaysWhyALogCannotBeRead)
{
    LogDocument *window = documents.openLog(root / "missing.log");
    ASSERT_TRUE(window && settles(window));
    EXPECT_TRUE(window->noteLine().startsWith(u"“missing.log” could not be read: "_s)) << window->noteLine().toStdString();
    EXPECT_EQ(textOf(window), u""_s);
}

} // namespace
} // namespace quorl
