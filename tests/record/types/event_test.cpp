#include "record/types/event.h"

#include "record_rows.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace quorl::testing;

const QUuid subject = uuid("11111111-2222-4333-8444-555555555555");

Event plainEvent(EventKind kind = EventKind::warning)
{
    return Event(at("2026-03-04T10:00:00.000Z"), kind, EventSubjectKind::gateRun, subject);
}

TEST(Event, EncodesEightColumnsWithAbsentValuesAsNull)
{
    const Columns columns = Event::schema.encode(plainEvent());
    ASSERT_EQ(columns.size(), 8u);
    EXPECT_EQ(encodedColumns(plainEvent()), (std::vector<std::string>{"at", "kind", "subject_kind", "subject_id",
                                                                       "conversation_id", "commit_sha", "detail",
                                                                       "previous_plan"}));
    EXPECT_EQ(columns[0].second, SQLValue("2026-03-04T10:00:00.000Z"));
    EXPECT_EQ(columns[1].second, SQLValue("warning"));
    EXPECT_EQ(columns[2].second, SQLValue("gate_run"));
    EXPECT_EQ(columns[3].second, SQLValue("11111111-2222-4333-8444-555555555555"));
    for (std::size_t index = 4; index < 8; ++index)
        EXPECT_TRUE(columns[index].second.isNull()) << columns[index].first;
}

TEST(Event, DecodesWhatItEncodesWithTheRowsStamps)
{
    Event event(at("2026-03-04T10:00:00.000Z"), EventKind::rePlan, EventSubjectKind::epic, subject,
                QUuid::createUuid(), "abc123", "plan changed", "old plan\nline two");
    event = stampedSample(event);
    event.deletedAt = at("2026-03-05T00:00:00.000Z");
    const Event decoded = Event::schema.decode(storedRow(event));
    EXPECT_EQ(decoded, event);
    EXPECT_EQ(decoded.createdAt, at("2026-03-01T08:00:00.000Z"));
}

TEST(Event, DecodingNamesTheFirstBadColumn)
{
    expectDecodingFailures(plainEvent(), {
                                           {"kind", SQLValue(), "events.kind is not present."},
                                           {"subject_kind", SQLValue(), "events.subject_kind is not present."},
                                           {"commit_sha", SQLValue(7), "events.commit_sha is not text."},
                                           {"detail", SQLValue(7), "events.detail is not text."},
                                           {"previous_plan", SQLValue(7), "events.previous_plan is not text."},
                                           {"kind", SQLValue("rePlan"),
                                            "events.kind is not one of stage_completed, stage_reopened, "
                                            "show_recorded, verdict, input_opened, input_answered, "
                                            "question_asked, question_answered, review_reported, gate_started, "
                                            "gate_finished, test_changed, merged, green_light, re_plan, "
                                            "picked_up, environment_closed, report_card, note_added, "
                                            "prototype_created, prototype_burnt, finding, limit_hit, "
                                            "limit_reset, conversation_opened, conversation_closed, "
                                            "conversation_interrupted, warning, item_deferred, "
                                            "release_started, release_stopped, released but 'rePlan'."},
                                           {"id", SQLValue(), "events.id is not present."},
                                       });
    const Row badTwice = withValue(withValue(storedRow(plainEvent()), "at", SQLValue("noon")), "kind", SQLValue());
    EXPECT_EQ(decodingFailure<Event>(badTwice), "Malformed timestamp 'noon' in the record.");
}

TEST(Event, ValidationKeepsTheDetailOnOneLineAndThePreviousPlanToReplans)
{
    struct Case {
        EventKind kind;
        std::optional<std::string> detail;
        std::optional<std::string> previousPlan;
        std::string expected;
    };
    const Case cases[] = {
        {EventKind::warning, std::nullopt, std::nullopt, ""},
        {EventKind::warning, "", std::nullopt, ""},
        {EventKind::warning, "  ", std::nullopt, ""},
        {EventKind::warning, "two\nlines", std::nullopt, "An event's detail must be one line."},
        {EventKind::warning, "lone\rreturn", std::nullopt, "An event's detail must be one line."},
        {EventKind::warning, "line\u2028separator", std::nullopt, "An event's detail must be one line."},
        {EventKind::rePlan, "re-planned", "many\nlines\nof plan", ""},
        {EventKind::rePlan, std::nullopt, std::nullopt, ""},
        {EventKind::merged, std::nullopt, "plan", "Only a re-plan keeps the previous plan."},
        {EventKind::merged, std::nullopt, "", "Only a re-plan keeps the previous plan."},
        {EventKind::merged, "a\nb", "plan", "An event's detail must be one line."},
    };
    for (const Case &c : cases) {
        Event event = plainEvent(c.kind);
        event.detail = c.detail;
        event.previousPlan = c.previousPlan;
        EXPECT_EQ(refusal(event), c.expected) << c.detail.value_or("-");
    }
}

TEST(Event, FreshEventsAreUnstampedAndDistinct)
{
    const Event first = plainEvent();
    const Event second = plainEvent();
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.createdAt, unstamped);
    EXPECT_EQ(first.updatedAt, unstamped);
    EXPECT_FALSE(first.deletedAt);
    EXPECT_EQ(first.id.version(), QUuid::Random);
}

} // namespace
} // namespace quorl
