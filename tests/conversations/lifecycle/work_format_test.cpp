#include "conversations/lifecycle/lifecycle_time.h"
#include "conversations/transcript/transcript_entry.h"
#include "conversations/lifecycle/work_format.h"

#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace quorl {
namespace {

const QTimeZone londonZone("Europe/London");

Date londonTime(int year, int month, int day, int hour, int minute, int second = 0)
{
    const QDateTime moment(QDate(year, month, day), QTime(hour, minute, second), londonZone);
    return Date(std::chrono::milliseconds(moment.toMSecsSinceEpoch()));
}

Date secondsBefore(Date date, std::int64_t seconds)
{
    return date - std::chrono::seconds(seconds);
}

TEST(WorkFormatTest, CountTakesTheNounOnlyForOne)
{
    struct Case {
        std::int64_t n;
        const char *noun;
        std::optional<std::string> plural;
        const char *expected;
    };
    const Case cases[] = {
        {1, "story", "stories", "1 story"},  {0, "story", "stories", "0 stories"},
        {2, "test", std::nullopt, "2 tests"}, {-1, "story", "stories", "-1 stories"},
        {-1, "test", std::nullopt, "-1 tests"},
    };
    for (const Case &each : cases)
        EXPECT_EQ(WorkFormat::count(each.n, each.noun, each.plural), each.expected);
}

const std::pair<std::int64_t, const char *> tokenCases[] = {
    {-5, "0"},          {0, "0"},           {999, "999"},           {1000, "1k"},          {1499, "1k"},
    {1500, "2k"},       {2500, "3k"},       {999'499, "999k"},      {999'500, "1.0M"},     {999'999, "1.0M"},
    {1'000'000, "1.0M"}, {1'049'999, "1.0M"}, {1'050'000, "1.1M"},   {2'500'000, "2.5M"},  {12'345'678, "12.3M"},
};

TEST(WorkFormatTest, TokenCountsShortenAtTheirBoundaries)
{
    for (const auto &[count, expected] : tokenCases)
        EXPECT_EQ(WorkFormat::tokenCount(count), expected) << count;
}

TEST(WorkFormatTest, CompactionLineWritesTokenCountsTheSameWay)
{
    for (const auto &[count, expected] : tokenCases)
        EXPECT_EQ((TranscriptCompaction{std::nullopt, count}).text(), std::string(expected) + " tokens after compaction")
            << count;
    EXPECT_EQ((TranscriptCompaction{1'050'000, 999'500}).text(), "Reclaimed 51k tokens: 1.1M before, 1.0M after");
}

// Qt sets the C library's locale from the environment at start, so a
// person whose locale writes decimal commas must still read "1.2M".
class CommaLocale {
public:
    CommaLocale() : m_previous(std::setlocale(LC_ALL, nullptr)), m_qt(QLocale())
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8",
                                 "es_ES.UTF-8", "it_IT.UTF-8", "ru_RU.UTF-8"})
            if (std::setlocale(LC_ALL, name)) {
                m_active = commaInPrintf();
                if (m_active)
                    return;
            }
        std::setlocale(LC_ALL, m_previous.c_str());
    }
    ~CommaLocale()
    {
        std::setlocale(LC_ALL, m_previous.c_str());
        QLocale::setDefault(m_qt);
    }

    // Whether the C library now writes a comma, as the fault needs.
    bool active() const { return m_active; }

private:
    static bool commaInPrintf()
    {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        return std::string(text) == "1,5";
    }

    std::string m_previous;
    QLocale m_qt;
    bool m_active = false;
};

TEST(WorkFormatTest, TokenCountsKeepTheFullStopInACommaLocale)
{
    const CommaLocale comma;
    for (const auto &[count, expected] : tokenCases)
        EXPECT_EQ(WorkFormat::tokenCount(count), expected) << count;
    EXPECT_EQ((TranscriptCompaction{1'050'000, 999'500}).text(), "Reclaimed 51k tokens: 1.1M before, 1.0M after");
    if (!comma.active())
        GTEST_SKIP() << "This machine has no C library locale with a decimal comma; only Qt's default locale was German.";
}

TEST(WorkFormatTest, DatesAndClocksReadInTheZone)
{
    const std::tuple<Date, const char *, const char *> cases[] = {
        {londonTime(2026, 3, 5, 0, 0), "5 Mar", "00:00"},
        {londonTime(2026, 3, 5, 9, 5), "5 Mar", "09:05"},
        {londonTime(2026, 3, 5, 21, 40), "5 Mar", "21:40"},
        {londonTime(2026, 3, 5, 23, 59), "5 Mar", "23:59"},
        // Summer time: an hour ahead of UTC, so UTC's previous day.
        {londonTime(2026, 7, 1, 0, 30), "1 Jul", "00:30"},
        {londonTime(2026, 12, 31, 12, 0), "31 Dec", "12:00"},
    };
    for (const auto &[date, day, clock] : cases) {
        EXPECT_EQ(WorkFormat::date(date, londonZone), day);
        EXPECT_EQ(WorkFormat::clock(date, londonZone), clock);
    }
}

TEST(WorkFormatTest, DurationsRoundToWholeSecondsThenPickAUnit)
{
    const std::pair<double, const char *> cases[] = {
        {-1, "-1s"},  {-0.4, "0s"},     {0, "0s"},          {59, "59s"},         {59.4, "59s"},
        {59.5, "1m"}, {60, "1m"},       {119, "1m"},        {3599, "59m"},       {3599.5, "1h 00m"},
        {3600, "1h 00m"}, {3660, "1h 01m"}, {7199, "1h 59m"}, {90'000, "25h 00m"},
    };
    for (const auto &[seconds, expected] : cases)
        EXPECT_EQ(WorkFormat::duration(seconds), expected) << seconds;
}

TEST(WorkFormatTest, MinutesRoundUpToAtLeastOne)
{
    const std::pair<double, const char *> cases[] = {
        {-30, "~1 min"}, {0, "~1 min"}, {30, "~1 min"}, {60, "~1 min"},
        {60.1, "~2 min"}, {120, "~2 min"}, {121, "~3 min"},
    };
    for (const auto &[seconds, expected] : cases)
        EXPECT_EQ(WorkFormat::minutes(seconds), expected) << seconds;
}

TEST(WorkFormatTest, MergingNamesTheStories)
{
    const std::pair<std::int64_t, const char *> cases[] = {
        {0, "when it merges"},         {1, "when it merges"},       {2, "when both merge"},
        {3, "when all three merge"},   {10, "when all ten merge"},  {11, "when all 11 merge"},
    };
    for (const auto &[stories, expected] : cases)
        EXPECT_EQ(WorkFormat::merging(stories), expected) << stories;
}

TEST(WorkFormatTest, TestTimesHaveNoHourUnit)
{
    const std::pair<double, const char *> cases[] = {
        {0, "0s"},       {59, "59s"},      {59.5, "1m"},       {60, "1m"},    {61, "1m 1s"},
        {90, "1m 30s"},  {3599, "59m 59s"}, {3600, "60m"},     {3661, "61m 1s"},
    };
    for (const auto &[seconds, expected] : cases)
        EXPECT_EQ(WorkFormat::testTime(seconds), expected) << seconds;
}

TEST(LifecycleTimeTest, AgeCountsWholeUnits)
{
    const Date now = londonTime(2026, 3, 5, 12, 0);
    const std::pair<std::int64_t, const char *> cases[] = {
        {-30, "0m"},   {0, "0m"},      {59, "0m"},     {60, "1m"},     {3599, "59m"},
        {3600, "1h"},  {86'399, "23h"}, {86'400, "1d"}, {172'800, "2d"},
    };
    for (const auto &[seconds, expected] : cases)
        EXPECT_EQ(LifecycleTime::age(secondsBefore(now, seconds), now), expected) << seconds;
}

TEST(LifecycleTimeTest, DayIsTodayOnlyOnTheSameCalendarDay)
{
    const Date now = londonTime(2026, 3, 5, 9, 0);
    const std::pair<Date, const char *> cases[] = {
        {londonTime(2026, 3, 5, 0, 1), "today"},
        {londonTime(2026, 3, 5, 23, 0), "today"},
        // Less than a day ago, but the evening before.
        {londonTime(2026, 3, 4, 22, 0), "4 Mar"},
        {londonTime(2026, 1, 9, 12, 0), "9 Jan"},
    };
    for (const auto &[date, expected] : cases)
        EXPECT_EQ(LifecycleTime::day(date, now, londonZone), expected);
}

TEST(LifecycleTimeTest, AgoSaysHowLongBefore)
{
    const Date now = londonTime(2026, 3, 5, 12, 0);
    const std::pair<std::int64_t, const char *> cases[] = {
        {-60, "just now"},       {0, "just now"},        {59, "just now"},        {60, "1 min ago"},
        {3599, "59 min ago"},    {3600, "1h ago"},       {86'399, "23h ago"},     {86'400, "yesterday"},
        {172'799, "yesterday"},  {172'800, "2d ago"},    {864'000, "10d ago"},
    };
    for (const auto &[seconds, expected] : cases)
        EXPECT_EQ(LifecycleTime::ago(secondsBefore(now, seconds), now), expected) << seconds;
}

TEST(LifecycleTimeTest, DiskCountsBinaryGigabytes)
{
    const std::pair<std::int64_t, const char *> cases[] = {
        {0, "0 GB"},          {104'858, "0.1 GB"},  {1'048'576, "1.0 GB"},   {10'485'759, "10.0 GB"},
        {10'485'760, "10 GB"}, {15'204'352, "15 GB"}, {15'204'351, "14 GB"}, {1'572'864, "1.5 GB"},
    };
    for (const auto &[kilobytes, expected] : cases)
        EXPECT_EQ(LifecycleTime::disk(kilobytes), expected) << kilobytes;
}

} // namespace
} // namespace quorl
