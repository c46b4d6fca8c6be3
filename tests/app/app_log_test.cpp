#include "app/app_log.h"
#include "app/diagnostics_file.h"
#include "support/file_size_cap.h"
#include "support/manual_clock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// 2026-03-05 14:07:09.250 UTC.
const Date grantSavedAt = Date(std::chrono::milliseconds(1'772'719'629'250));

std::string readAll(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path &file, const std::string &text)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

std::size_t lineCount(const std::string &text)
{
    return text.empty() ? 0 : std::size_t(std::count(text.begin(), text.end(), '\n')) + (text.back() == '\n' ? 0 : 1);
}

class AppLogTest : public ::testing::Test {
protected:
    QTemporaryDir temp;
    fs::path folder = fs::path(temp.path().toStdString()) / "logs";
    testing::ManualClock clock{grantSavedAt};
    DiagnosticsFile file{folder};

    // Lines of "quorl.<n>.jsonl" (0: the current file) numbered from `first`.
    void fill(int number, int first, int count)
    {
        fs::create_directories(folder);
        std::string text;
        for (int index = first; index < first + count; ++index)
            text += DiagnosticsFile::line(grantSavedAt, "app", "line " + std::to_string(index)) + '\n';
        writeAll(number == 0 ? file.current() : file.older(number), text);
    }
};

TEST_F(AppLogTest, SplitsAMessageAtLoneLineFeedsOnly)
{
    struct Case {
        std::string message;
        std::vector<std::string> pieces;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"\n\n", {}},
        {"first\n\nsecond", {"first", "second"}},
        {"one\r\ntwo", {"one\r\ntwo"}},
        {"\nlast\n", {"last"}},
    };
    for (const Case &entry : cases) {
        QTemporaryDir dir;
        const fs::path logs = fs::path(dir.path().toStdString()) / "logs";
        AppLog log(logs, clock);
        log.record(entry.message, LogCategory::rpc);
        AppLog memory(std::nullopt, clock);
        memory.record(entry.message, LogCategory::rpc);
        std::string expectedMemory;
        std::string expectedFile;
        for (const std::string &piece : entry.pieces) {
            expectedMemory += (expectedMemory.empty() ? "" : "\n") + std::string("2026-03-05T14:07:09 ") + piece;
            expectedFile += DiagnosticsFile::line(grantSavedAt, "rpc", piece) + '\n';
        }
        EXPECT_EQ(memory.tail(10), expectedMemory) << entry.message;
        EXPECT_EQ(readAll(logs / "quorl.jsonl"), expectedFile) << entry.message;
        EXPECT_EQ(fs::exists(logs), !entry.pieces.empty()) << "nothing recorded creates nothing: " << entry.message;
    }
}

TEST_F(AppLogTest, WritesTheExactMemoryAndFileLines)
{
    AppLog log(folder, clock);
    EXPECT_FALSE(fs::exists(folder)) << "the folder appears with the first line";
    log.record("Grant saved", LogCategory::addOns);
    log.record("a/b", LogCategory::addOns);
    log.record("say \"hi\"\tnow", LogCategory::windows);
    EXPECT_EQ(readAll(file.current()),
              "{\"at\":\"2026-03-05T14:07:09.250\",\"category\":\"add-ons\",\"message\":\"Grant saved\"}\n"
              "{\"at\":\"2026-03-05T14:07:09.250\",\"category\":\"add-ons\",\"message\":\"a/b\"}\n"
              "{\"at\":\"2026-03-05T14:07:09.250\",\"category\":\"windows\",\"message\":\"say \\\"hi\\\"\\tnow\"}\n");
    EXPECT_EQ(log.tail(2), "2026-03-05T14:07:09.250 [add-ons] a/b\n"
                           "2026-03-05T14:07:09.250 [windows] say \"hi\"\tnow");

    AppLog memory(std::nullopt, clock);
    memory.record("Grant saved", LogCategory::addOns);
    EXPECT_EQ(memory.tail(5), "2026-03-05T14:07:09 Grant saved");
}

TEST_F(AppLogTest, KeepsTheLast500LinesInMemory)
{
    AppLog memory(std::nullopt, clock);
    std::string message;
    for (int index = 0; index < 600; ++index)
        message += "line " + std::to_string(index) + '\n';
    memory.record(message, LogCategory::app);
    const std::string lines = memory.tail(1000);
    EXPECT_EQ(lineCount(lines), AppLog::memoryLines);
    EXPECT_EQ(lines.substr(0, lines.find('\n')), "2026-03-05T14:07:09 line 100");
    EXPECT_TRUE(lines.ends_with("line 599"));
}

TEST_F(AppLogTest, RotatesOnlyWhenTheSumWouldPassTheLimit)
{
    const std::string line(19, 'x'); // 20 bytes with its line feed
    struct Case {
        std::size_t existing;
        bool rotates;
    };
    for (const Case entry : {Case{999'990, true}, Case{999'980, false}}) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        writeAll(file.current(), std::string(entry.existing, 'a'));
        file.append(line);
        EXPECT_EQ(fs::exists(file.older(1)), entry.rotates) << entry.existing;
        EXPECT_EQ(fs::file_size(file.current()), entry.rotates ? 20 : entry.existing + 20) << entry.existing;
    }

    fs::remove_all(folder);
    const std::string huge(1'000'001, 'h');
    file.append("small");
    file.append(huge);
    EXPECT_EQ(readAll(file.older(1)), "small\n");
    EXPECT_EQ(fs::file_size(file.current()), huge.size() + 1) << "a long line still goes in, alone";
    file.append("next");
    EXPECT_EQ(readAll(file.current()), "next\n");
    EXPECT_EQ(fs::file_size(file.older(1)), huge.size() + 1);
    EXPECT_EQ(readAll(file.older(2)), "small\n");
}

TEST_F(AppLogTest, RotationShiftsEveryFileAndDropsTheOldest)
{
    fs::create_directories(folder);
    writeAll(file.current(), "current\n");
    for (int number = 1; number <= 5; ++number)
        writeAll(file.older(number), "older " + std::to_string(number) + "\n");
    file.rotate();
    EXPECT_FALSE(fs::exists(file.current()));
    EXPECT_EQ(readAll(file.older(1)), "current\n");
    for (int number = 2; number <= 5; ++number)
        EXPECT_EQ(readAll(file.older(number)), "older " + std::to_string(number - 1) + "\n");
    EXPECT_EQ(file.files().size(), 5u);

    // A gap stays a gap: nothing moves into the place after it.
    fs::remove(file.older(2));
    writeAll(file.current(), "again\n");
    file.rotate();
    EXPECT_EQ(readAll(file.older(1)), "again\n");
    EXPECT_EQ(readAll(file.older(2)), "current\n");
    EXPECT_FALSE(fs::exists(file.older(3)));
    EXPECT_EQ(readAll(file.older(4)), "older 2\n");
    EXPECT_EQ(readAll(file.older(5)), "older 3\n");
}

TEST_F(AppLogTest, TailReadsNewestFirstAndStopsWhenItHasEnough)
{
    fill(2, 0, 100);
    fill(1, 100, 300);
    fill(0, 400, 150);
    AppLog log(folder, clock);
    const std::vector<std::string> lines = file.tail(200);
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_EQ(lines.front(), "2026-03-05T14:07:09.250 [app] line 350");
    EXPECT_EQ(lines.back(), "2026-03-05T14:07:09.250 [app] line 549");
    EXPECT_EQ(file.tail(1000).size(), 550u) << "older files are read when the newer hold too few";
    EXPECT_EQ(lineCount(log.tail(200)), 200u);
    EXPECT_TRUE(file.tail(0).empty());
}

TEST_F(AppLogTest, RendersItsOwnLinesAndLeavesForeignOnesAlone)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"at":"2026-03-05T14:07:09.250","category":"rpc","message":"Codex connected"})",
         "2026-03-05T14:07:09.250 [rpc] Codex connected"},
        {R"({"at":"2026-03-05T14:07:09.250","message":"No category"})", "2026-03-05T14:07:09.250 [app] No category"},
        {R"({"at":"2026-03-05T14:07:09.250","category":7,"message":"Odd"})", "2026-03-05T14:07:09.250 [app] Odd"},
        {R"({"at":"2026-03-05T14:07:09.250","category":"rpc"})", R"({"at":"2026-03-05T14:07:09.250","category":"rpc"})"},
        {R"({"at":1,"message":"x"})", R"({"at":1,"message":"x"})"},
        {"edited by hand", "edited by hand"},
        {R"(["at","message"])", R"(["at","message"])"},
    };
    for (const auto &[stored, rendered] : cases)
        EXPECT_EQ(DiagnosticsFile::render(stored), rendered) << stored;
}

TEST_F(AppLogTest, TailComesFromMemoryUntilAFileExistsAndNeverFallsBackAfter)
{
    AppLog log(folder, clock);
    fs::create_directories(folder);
    writeAll(folder / "other.txt", "not a log file\n");
    EXPECT_EQ(log.tail(5), "") << "nothing recorded yet";
    log.record("kept", LogCategory::queue);
    fs::remove(file.current());
    writeAll(file.older(1), "\xff\xfe not UTF-8\n");
    EXPECT_EQ(log.tail(5), "") << "log files exist but none can be read";
    fs::remove(file.older(1));
    EXPECT_EQ(log.tail(5), "2026-03-05T14:07:09 kept");
}

TEST_F(AppLogTest, RevealURLFollowsTheNewestExistingFile)
{
    AppLog memory(std::nullopt, clock);
    memory.record("only here", LogCategory::app);
    EXPECT_EQ(memory.revealURL(), std::nullopt);

    AppLog log(folder, clock);
    EXPECT_EQ(log.revealURL(), folder);
    log.record("first", LogCategory::app);
    EXPECT_EQ(log.revealURL(), file.current());
    file.rotate();
    fill(2, 0, 1);
    EXPECT_EQ(log.revealURL(), file.older(1));
}

TEST_F(AppLogTest, AnUnwritableFolderNeverReachesTheCaller)
{
    fs::create_directories(folder.parent_path());
    writeAll(folder, "a file where the folder should be");
    AppLog log(folder, clock);
    EXPECT_NO_THROW(log.record("still kept", LogCategory::accounts));
    EXPECT_EQ(log.tail(5), "2026-03-05T14:07:09 still kept");
    EXPECT_THROW(file.append("x"), fs::filesystem_error);

    fs::remove(folder);
    log.record("back on disk", LogCategory::accounts);
    EXPECT_EQ(log.tail(5), "2026-03-05T14:07:09.250 [accounts] back on disk") << "the next line tries again";
}

// A disk that fills in the middle of a line: the part that got in must go
// with it, or the next line, once there is room again, is glued to it and
// neither reads as a line of the log.
TEST_F(AppLogTest, ALineCutShortByAFullDiskLeavesNothingOfItInTheFile)
{
    fill(0, 0, 1);
    const std::string before = readAll(file.current());
    AppLog log(folder, clock);
    testing::FileSizeCap full(before.size() + 20);
    ASSERT_TRUE(full.set());
    EXPECT_NO_THROW(log.record("a line longer than the room that is left", LogCategory::app));
    EXPECT_THROW(file.append(DiagnosticsFile::line(grantSavedAt, "rpc", "another")), fs::filesystem_error);
    EXPECT_EQ(readAll(file.current()), before);

    full.lift();
    log.record("room again", LogCategory::app);
    EXPECT_EQ(readAll(file.current()),
              before + DiagnosticsFile::line(grantSavedAt, "app", "room again") + '\n');
    EXPECT_EQ(file.tail(5), (std::vector<std::string>{"2026-03-05T14:07:09.250 [app] line 0",
                                                      "2026-03-05T14:07:09.250 [app] room again"}));
}

TEST(LogCategoryTest, ReadsExactlyItsSevenNames)
{
    for (const LogCategory category : {LogCategory::app, LogCategory::rpc, LogCategory::engine, LogCategory::queue,
                                       LogCategory::windows, LogCategory::accounts, LogCategory::addOns})
        EXPECT_EQ(logCategory(rawValue(category)), category) << rawValue(category);
    for (const std::string_view other : {"addOns", "App", "", "add-ons "})
        EXPECT_EQ(logCategory(other), std::nullopt) << other;
    EXPECT_EQ(&QuorlLog::logger(LogCategory::rpc), &QuorlLog::logger(LogCategory::rpc));
    EXPECT_NE(&QuorlLog::logger(LogCategory::rpc), &QuorlLog::logger(LogCategory::app));
}

} // namespace
} // namespace quorl
