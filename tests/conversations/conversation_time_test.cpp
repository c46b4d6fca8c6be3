#include "conversations/lifecycle/conversation_lifecycle.h"
#include "conversations/conversation_time.h"
#include "conversations/lifecycle/lifecycle_rows.h"
#include "conversations/lifecycle/lifecycle_time.h"
#include "conversations/lifecycle/work_format.h"

#include "record/types/token_count.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace quorl {
namespace {

const QTimeZone london("Europe/London");
const QTimeZone tokyo("Asia/Tokyo");

Date local(int year, int month, int day, int hour, int minute, const QTimeZone &zone = london)
{
    const QDateTime moment(QDate(year, month, day), QTime(hour, minute), zone);
    return Date(std::chrono::milliseconds(moment.toMSecsSinceEpoch()));
}

struct WhenCase {
    Date date;
    Date now;
    const QTimeZone *zone;
    const char *expected;
};

TEST(ConversationTimeTest, WritesTheClockOnTheSameDayAndTheDateOtherwise)
{
    const WhenCase cases[] = {
        {local(2026, 3, 3, 9, 5), local(2026, 3, 3, 18, 0), &london, "09:05"},
        {local(2026, 3, 3, 14, 20), local(2026, 3, 4, 8, 0), &london, "3 Mar 14:20"},
        {local(2026, 3, 2, 23, 59), local(2026, 3, 3, 0, 1), &london, "2 Mar 23:59"},
        // Summer time: the clock is the zone's own, an hour ahead of UTC.
        {local(2026, 7, 1, 0, 30), local(2026, 7, 1, 12, 0), &london, "00:30"},
        // The same instants read in another zone fall on other days.
        {local(2026, 3, 2, 23, 59), local(2026, 3, 3, 0, 1), &tokyo, "08:59"},
        {local(2026, 3, 3, 14, 20), local(2026, 3, 3, 16, 0), &tokyo, "3 Mar 23:20"},
        {local(2026, 12, 25, 7, 0), local(2027, 1, 2, 7, 0), &london, "25 Dec 07:00"},
    };
    for (const WhenCase &each : cases)
        EXPECT_EQ(ConversationTime::when(each.date, each.now, *each.zone), each.expected) << each.expected;
}

TEST(ConversationTimeTest, ClockAndDayUseTheGivenZone)
{
    const Date moment = local(2026, 3, 3, 23, 30);
    EXPECT_EQ(WorkFormat::clock(moment, london), "23:30");
    EXPECT_EQ(WorkFormat::clock(moment, tokyo), "08:30");
    EXPECT_EQ(LifecycleTime::day(moment, local(2026, 3, 3, 23, 50), london), "today");
    EXPECT_EQ(LifecycleTime::day(moment, local(2026, 3, 3, 23, 50), tokyo), "today");
    EXPECT_EQ(LifecycleTime::day(moment, local(2026, 3, 4, 0, 10), london), "3 Mar");
    EXPECT_EQ(LifecycleTime::day(local(2026, 1, 9, 12, 0), local(2026, 3, 4, 0, 10), london), "9 Jan");
}

TEST(ConversationTimeTest, SpansCountWholeMinutes)
{
    const std::pair<double, const char *> cases[] = {
        {0, "0m"}, {59, "0m"}, {60, "1m"}, {3599, "59m"}, {3600, "1h 00m"},
        {3725, "1h 02m"}, {7199, "1h 59m"}, {36000 + 540, "10h 09m"}, {90000, "25h 00m"},
    };
    for (const auto &[seconds, expected] : cases)
        EXPECT_EQ(ConversationTime::span(seconds), expected) << seconds;
}

TEST(ConversationTimeTest, CountsReadAsWords)
{
    const std::pair<int, const char *> cases[] = {{0, "0 times"}, {1, "once"}, {2, "twice"}, {3, "3 times"}};
    for (const auto &[count, expected] : cases)
        EXPECT_EQ(ConversationTime::times(count), expected);
}

TEST(LifecycleRowsTest, TokensRowLeadsWithTheShortTokenCount)
{
    const std::pair<std::int64_t, const char *> cases[] = {
        {-5, "0"},         {0, "0"},           {999, "999"},         {1000, "1k"},
        {1499, "1k"},      {1500, "2k"},       {999'499, "999k"},    {999'500, "1.0M"},
        {999'999, "1.0M"}, {1'000'000, "1.0M"}, {2'500'000, "2.5M"}, {12'345'678, "12.3M"},
    };
    for (const auto &[count, expected] : cases)
        EXPECT_EQ(ConversationLifecycle::tokensRow({count, 0, 0, 0}),
                  count > 0 ? std::string(expected) + " · " + expected + " sent" : std::string(expected))
            << count;
}

TEST(LifecycleRowsTest, TokensRowTotalsThenListsTheCountsThatAreThere)
{
    struct Case {
        TokenCount tokens;
        const char *expected;
    };
    const Case cases[] = {
        {{512, 8000, 12'345, 0}, "21k · 12k read from cache, 512 sent, 8k generated"},
        {{0, 3, 0, 0}, "3 · 3 generated"},
        {{1, 1, 1, 1}, "4 · 1 read from cache, 1 written to cache, 1 sent, 1 generated"},
        {{0, 0, 0, 0}, "0"},
        {{2'000'000, 0, 0, 600'000}, "2.6M · 600k written to cache, 2.0M sent"},
    };
    for (const Case &each : cases)
        EXPECT_EQ(ConversationLifecycle::tokensRow(each.tokens), each.expected);
}

TEST(LifecycleRowsTest, HomeFolderIsShortenedOnlyAsALeadingFolder)
{
    struct Case {
        const char *path;
        const char *home;
        const char *expected;
    };
    const Case cases[] = {
        {"/home/ann/code/shop", "/home/ann", "~/code/shop"},
        {"/home/ann", "/home/ann", "~"},
        {"/home/ann/", "/home/ann", "~/"},
        {"/home/ann/code", "/home/ann/", "~/code"},
        // A longer name that merely begins like the home folder is another folder.
        {"/home/anna/code", "/home/ann", "/home/anna/code"},
        // The home folder's path named again deeper in the path stays as it is.
        {"/srv/home/ann/x", "/home/ann", "/srv/home/ann/x"},
        {"/home/ann/backup/home/ann/x", "/home/ann", "~/backup/home/ann/x"},
        {"/tmp/worktree-3", "/home/ann", "/tmp/worktree-3"},
        {"/home/ann/x", "", "/home/ann/x"},
        {"/home/ann/x", "/", "/home/ann/x"},
    };
    for (const Case &each : cases)
        EXPECT_EQ(homeAbbreviated(each.path, each.home), each.expected) << each.path << " with " << each.home;
}

TEST(LifecycleRowsTest, DetailLinesTakeOneListMarkerOffEachLine)
{
    struct Case {
        std::string text;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"1. one\n2) two\n- three\n* four\n\u2022 five", {"one", "two", "three", "four", "five"}},
        {"   - indented\n12) twelve\n-\ttab", {"indented", "twelve", "tab"}},
        {"\n  1. The header wraps\n2. The footer", {"The header wraps", "The footer"}},
        {"\u2022   a bullet", {"a bullet"}},
        {"-word\n- \n- - second", {"-word", "-", "- second"}},
        {"1.5 litres\n12.5 percent", {"1.5 litres", "12.5 percent"}},
        {"", {}},
        {"  \n\t\n", {}},
        {"a\r\nb", {"a", "b"}},
        {"a\u2028b\u0085c\fd\ve", {"a", "b", "c", "d", "e"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(detailLines(c.text), c.expected) << c.text;
}

} // namespace
} // namespace quorl
