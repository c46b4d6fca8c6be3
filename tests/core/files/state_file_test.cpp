#include "core/files/state_file.h"
#include "core/quorl_error.h"
#include "core/time/internet_date.h"
#include "support/failure_of.h"
#include "support/file_size_cap.h"
#include "support/small_disk.h"

#include <QTemporaryDir>

#include <fstream>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(StateFile, WritesIntoMissingFoldersAndReadsBack)
{
    QTemporaryDir dir;
    const fs::path file = fs::path(dir.path().toStdString()) / "a" / "b" / "state.json";
    EXPECT_EQ(readStateFile(file), std::nullopt);
    writeStateFile(file, "first");
    writeStateFile(file, "second");
    EXPECT_EQ(readStateFile(file), "second");
    // Nothing of the temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST(StateFile, ReportsAFolderInTheWayWithASentence)
{
    QTemporaryDir dir;
    const fs::path blocker = fs::path(dir.path().toStdString()) / "blocker";
    std::ofstream(blocker) << "x";
    EXPECT_THROW(writeStateFile(blocker / "state.json", "x"), QuorlError);
    EXPECT_THROW(readStateFile(fs::path(dir.path().toStdString())), QuorlError);
}

// A disk that fills while a settings or draft file is written: the file
// keeps its old content whole, nothing of the new one is left beside it,
// and the failure names the file and why.
TEST(StateFile, AWriteOnAFullDiskLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const fs::path root(dir.path().toStdString());
    const std::string old(1000, 'o');
    const std::string longer(64 * 1024, 'n');
    {
        SCOPED_TRACE("a file size cap");
        const fs::path file = root / "capped" / "settings.json";
        writeStateFile(file, old);
        testing::FileSizeCap full(4096);
        ASSERT_TRUE(full.set());
        EXPECT_EQ(testing::failureOf([&] { writeStateFile(file, longer); }),
                  "settings.json could not be written: File too large.");
        full.lift();
        EXPECT_EQ(readStateFile(file), old);
        EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
    }
    testing::SmallDisk disk(root / "disk", 32 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "A disk that is really full is a small tmpfs, which only root can mount.";
    const fs::path file = root / "disk" / "settings.json";
    writeStateFile(file, old);
    disk.fill();
    EXPECT_EQ(testing::failureOf([&] { writeStateFile(file, longer); }),
              "settings.json could not be written: No space left on device.");
    disk.free();
    EXPECT_EQ(readStateFile(file), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST(StateFile, PrettyJSONSortsKeysAndEndsTheLine)
{
    const std::string text = prettyStateJSON(JSONValue::makeObject({{"b", 1}, {"a", JSONValue::makeObject({{"d", 1}, {"c", 2}})}}));
    EXPECT_LT(text.find("\"a\""), text.find("\"b\""));
    EXPECT_LT(text.find("\"c\""), text.find("\"d\""));
    EXPECT_NE(text.find("\n  "), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

TEST(InternetDate, WritesWholeSecondsInUTC)
{
    const Date date = Date(std::chrono::seconds(1'772'719'629)) + 750ms;
    EXPECT_EQ(formatInternetDate(date), "2026-03-05T14:07:09Z");
    EXPECT_EQ(parseInternetDate("2026-03-05T14:07:09Z"), Date(std::chrono::seconds(1'772'719'629)));
    EXPECT_EQ(parseInternetDate("2026-03-05T16:07:09+02:00"), Date(std::chrono::seconds(1'772'719'629)));
}

TEST(InternetDate, RefusesOtherForms)
{
    for (const char *text : {"2026-03-05T14:07:09.5Z", "2026-03-05 14:07:09Z", "2026-03-05T14:07:09", "yesterday",
                             "2026-13-05T14:07:09Z"})
        EXPECT_EQ(parseInternetDate(text), std::nullopt) << text;
}

TEST(InternetDate, ReadsNoYearBeyondWhatADateHolds)
{
    EXPECT_EQ(parseInternetDate("2262-04-11T00:00:00Z"), Date(9223286400s));
    for (const char *text : {"9999-12-31T23:59:59Z", "2263-01-01T00:00:00Z", "0001-01-01T00:00:00Z",
                             "1677-09-21T00:00:00+01:00"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseInternetDate(text), std::nullopt);
    }
}

} // namespace
} // namespace quorl
