#include "lifecycle/models/lifecycle_clock.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(LifecycleClock, SpansStatesToTheirLargestUnit)
{
    struct Case {
        double seconds;
        bool precise;
        const char *text;
    };
    const Case cases[] = {
        {0, false, "0s"},       {0, true, "0s"},           {-5, true, "0s"},          {59.9, false, "59s"},
        {60, false, "1m"},      {60, true, "1m 00s"},      {245, true, "4m 05s"},     {3599, false, "59m"},
        {3599, true, "59m 59s"}, {3600, false, "1h"},      {3659, true, "1h"},        {3660, false, "1h 01m"},
        {86399, true, "23h 59m"}, {86400, false, "1d"},    {200000, true, "2d"},
    };
    for (const Case &test : cases)
        EXPECT_EQ(LifecycleClock::span(test.seconds, test.precise), test.text) << test.seconds << test.precise;
}

TEST(LifecycleClock, RoundsRunsHalvesAwayFromZero)
{
    struct Case {
        double seconds;
        const char *text;
    };
    const Case cases[] = {
        {0, "0s"},           {59.4, "59s"},       {59.5, "1m 00s"}, {67, "1m 07s"}, {3599.4, "59m 59s"},
        {3599.5, "1h 00m"},  {7325, "2h 02m"},    {-3, "-3s"},      {-2.5, "-3s"},
    };
    for (const Case &test : cases)
        EXPECT_EQ(LifecycleClock::run(test.seconds), test.text) << test.seconds;
}

TEST(LifecycleClock, KeepsSecondsOutsideTheRangeDefined)
{
    EXPECT_EQ(LifecycleClock::span(std::nan(""), true), "0s");
    EXPECT_EQ(LifecycleClock::span(-1e300, false), "0s");
    EXPECT_EQ(LifecycleClock::span(1e300, false), "106751991167300d");
    EXPECT_EQ(LifecycleClock::run(std::nan("")), "0s");
}

Date at(const QTimeZone &zone, int year, int month, int day, int hour, int minute)
{
    const QDateTime time(QDate(year, month, day), QTime(hour, minute), zone);
    return Date(std::chrono::milliseconds(time.toMSecsSinceEpoch()));
}

TEST(LifecycleClock, SaysWhenInTheZonesCalendarDays)
{
    const QTimeZone newYork("America/New_York");
    const Date now = at(newYork, 2026, 3, 12, 9, 30);
    struct Case {
        const char *name;
        Date date;
        const char *text;
    };
    const Case cases[] = {
        {"earlier today", at(newYork, 2026, 3, 12, 0, 5), "00:05"},
        {"later today", at(newYork, 2026, 3, 12, 23, 59), "23:59"},
        {"a minute before the midnight that began today", at(newYork, 2026, 3, 11, 23, 59), "Yesterday"},
        {"the start of yesterday", at(newYork, 2026, 3, 11, 0, 0), "Yesterday"},
        {"two days back", at(newYork, 2026, 3, 10, 12, 0), "10 Mar"},
        {"tomorrow", at(newYork, 2026, 3, 13, 8, 0), "13 Mar"},
    };
    for (const Case &test : cases)
        EXPECT_EQ(LifecycleClock::when(test.date, now, newYork), test.text) << test.name;
    // The same instants are on other days in another zone.
    EXPECT_EQ(LifecycleClock::when(at(newYork, 2026, 3, 11, 23, 59), now, QTimeZone("Asia/Tokyo")), "12:59");
}

TEST(LifecycleClock, FormatsInBritishEnglishWhateverTheLocale)
{
    const QTimeZone london("Europe/London");
    const Date date = at(london, 2026, 3, 3, 14, 32);
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(LifecycleClock::format(date, QStringLiteral("d MMMM yyyy, dddd HH:mm"), london),
              "3 March 2026, Tuesday 14:32");
    EXPECT_EQ(LifecycleClock::when(date, at(london, 2026, 3, 20, 9, 0), london), "3 Mar");
    QLocale::setDefault(before);
    // The locale data of Qt 6.4 on Debian 12 abbreviates September as
    // "Sept"; a change of the data shows up here.
    EXPECT_EQ(LifecycleClock::format(at(london, 2026, 9, 7, 8, 0), QStringLiteral("d MMM"), london), "7 Sept");
}

} // namespace
} // namespace quorl
