#include "conversations/conversation_recency.h"
#include "conversations/conversation_time.h"
#include "core/json/state_json.h"
#include "core/time/interface_locale.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorl {
namespace {

const QTimeZone london("Europe/London");

Date at(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    const QDateTime local(QDate(year, month, day), QTime(hour, minute, second), london);
    return Date(std::chrono::milliseconds(local.toMSecsSinceEpoch()));
}

Conversation conversation(const char *id, Date created, std::optional<Date> lastActivity = std::nullopt,
                          std::optional<bool> pinned = std::nullopt)
{
    Conversation result;
    result.id = QUuid::fromString(QString::fromLatin1(id));
    result.title = id;
    result.created = created;
    result.lastActivity = lastActivity;
    result.pinned = pinned;
    return result;
}

std::vector<std::pair<std::string, std::vector<std::string>>> shape(const std::vector<ConversationRecency::Group> &groups)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> result;
    for (const auto &group : groups) {
        std::vector<std::string> ids;
        for (const Conversation &member : group.conversations)
            ids.push_back(uppercaseUUID(member.id).substr(0, 8));
        result.emplace_back(group.label, std::move(ids));
    }
    return result;
}

class ConversationRecencyLabels : public ::testing::Test {
protected:
    ConversationRecencyLabels() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    ~ConversationRecencyLabels() override { QLocale::setDefault(QLocale::c()); }
};

// The interface is English: its dates, month names and times of day are
// written in the person's own style where that is English too, and in
// British English beside a German, Arabic or C locale, where they read
// "03.01.27" or in another script among English words.
TEST_F(ConversationRecencyLabels, DatesAreWrittenInTheInterfacesLanguageWhateverTheLocale)
{
    struct Case {
        QLocale locale;
        const char *month;
        const char *dateTime;
    };
    const std::vector<Case> cases{
        {QLocale(QLocale::German, QLocale::Germany), "January", "3 Jan 2027, 07:05"},
        {QLocale(QLocale::Arabic, QLocale::Egypt), "January", "3 Jan 2027, 07:05"},
        {QLocale::c(), "January", "3 Jan 2027, 07:05"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "January", "3 Jan 2027, 07:05"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "January", "Jan 3, 2027, 7:05\u202fAM"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.locale.name().toStdString());
        QLocale::setDefault(each.locale);
        EXPECT_EQ(interfaceLocale().language(), QLocale::English);
        // A conversation of January, seen in March, is in its month's
        // section.
        EXPECT_EQ(ConversationRecency::label(at(2027, 1, 10, 12), at(2027, 3, 20, 12), london), each.month);
        const std::string written = abbreviatedDateTime(at(2027, 1, 3, 7, 5), interfaceLocale(), london);
        EXPECT_TRUE(written == each.dateTime || written == QString::fromUtf8(each.dateTime).replace(QChar(0x202f), u' ').toStdString())
            << written;
    }
}

TEST_F(ConversationRecencyLabels, CountCalendarDaysInTheZoneFromTheStartOfToday)
{
    struct Case {
        const char *name;
        Date now;
        Date recency;
        const char *label;
    };
    const Date tenJanuary = at(2027, 1, 10, 10);
    const Date afterSpringForward = at(2026, 3, 30, 10);
    const Case cases[] = {
        {"midnight today", tenJanuary, at(2027, 1, 10, 0), "Today"},
        {"one second earlier", tenJanuary, at(2027, 1, 9, 23, 59, 59), "Yesterday"},
        {"a date later than now", tenJanuary, at(2027, 1, 12, 8), "Today"},
        {"exactly seven days before the start", tenJanuary, at(2027, 1, 3, 0), "Previous 7 days"},
        {"a second before seven days", tenJanuary, at(2027, 1, 2, 23, 59, 59), "Previous 30 days"},
        {"20 December of the year before", tenJanuary, at(2026, 12, 20, 12), "Previous 30 days"},
        {"1 December of the year before", tenJanuary, at(2026, 12, 1, 12), "2026"},
        {"earlier this year", at(2027, 6, 15, 10), at(2027, 3, 2, 9), "March"},
        {"a month this year seen in summer time", at(2027, 6, 15, 10), at(2027, 5, 1, 0), "May"},
        // 29 March 2026 has 23 hours: a day of 24 hours would reach back
        // into the 28th and call it yesterday.
        {"late on the day before the short day", afterSpringForward, at(2026, 3, 28, 23, 30), "Previous 7 days"},
        {"the short day's first minute", afterSpringForward, at(2026, 3, 29, 0, 0), "Yesterday"},
        {"the long autumn day", at(2026, 10, 26, 0, 30), at(2026, 10, 25, 0, 0), "Yesterday"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConversationRecency::label(c.recency, c.now, london), c.label) << c.name;
}

TEST_F(ConversationRecencyLabels, GroupPinnedFirstThenByRecencyWithTiesByIdText)
{
    const Date now = at(2027, 1, 10, 10);
    const Date morning = at(2027, 1, 10, 9);
    const std::vector<Conversation> input{
        conversation("{bbbbbbbb-0000-0000-0000-000000000000}", at(2027, 1, 9, 12)),
        conversation("{cccccccc-0000-0000-0000-000000000000}", morning),
        // Dated by its creation: the activity is earlier.
        conversation("{dddddddd-0000-0000-0000-000000000000}", morning, at(2026, 12, 1, 9)),
        conversation("{aaaaaaaa-0000-0000-0000-000000000000}", morning),
        conversation("{eeeeeeee-0000-0000-0000-000000000000}", at(2026, 11, 2, 9), at(2027, 1, 9, 20), true),
        conversation("{ffffffff-0000-0000-0000-000000000000}", at(2026, 12, 1, 9), std::nullopt, false),
    };
    using Shape = std::vector<std::pair<std::string, std::vector<std::string>>>;
    EXPECT_EQ(shape(ConversationRecency::groups(input, now, london)),
              (Shape{{"Pinned", {"EEEEEEEE"}},
                     {"Today", {"AAAAAAAA", "CCCCCCCC", "DDDDDDDD"}},
                     {"Yesterday", {"BBBBBBBB"}},
                     {"2026", {"FFFFFFFF"}}}));

    std::vector<Conversation> reversed(input.rbegin(), input.rend());
    EXPECT_EQ(shape(ConversationRecency::groups(reversed, now, london)),
              shape(ConversationRecency::groups(input, now, london)));
    EXPECT_TRUE(ConversationRecency::groups({}, now, london).empty());
    EXPECT_EQ(shape(ConversationRecency::groups({input[0]}, now, london)), (Shape{{"Yesterday", {"BBBBBBBB"}}}));
}

} // namespace
} // namespace quorl
