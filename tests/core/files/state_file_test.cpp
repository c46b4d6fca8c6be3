#include "core/files/state_file.h"
#include "core/quorl_error.h"
#include "core/time/internet_date.h"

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
