#include "record/types/stretch.h"

#include "record_rows.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace quorl::testing;

Stretch stretchOf(std::string_view start, std::optional<std::string_view> end,
                  StretchKind kind = StretchKind::working, StretchSubjectKind subject = StretchSubjectKind::story)
{
    return Stretch(subject, QUuid::createUuid(), kind, at(start),
                   end ? std::optional<Date>(at(*end)) : std::nullopt);
}

TEST(Stretch, CountsSecondsInsideAWindow)
{
    struct Case {
        std::optional<std::string_view> end;
        std::optional<std::string_view> from;
        std::string_view to;
        double seconds;
    };
    const Case cases[] = {
        {"2026-03-04T10:30:00.000Z", std::nullopt, "2026-03-04T11:00:00.000Z", 1800},
        {"2026-03-04T10:30:00.000Z", "2026-03-04T10:10:00.000Z", "2026-03-04T10:20:00.000Z", 600},
        {"2026-03-04T10:30:00.000Z", "2026-03-04T11:00:00.000Z", "2026-03-04T12:00:00.000Z", 0},
        {std::nullopt, std::nullopt, "2026-03-04T10:05:00.000Z", 300},
        {std::nullopt, std::nullopt, "2026-03-04T09:00:00.000Z", 0},
        {"2026-03-04T10:00:00.500Z", std::nullopt, "2026-03-04T12:00:00.000Z", 0.5},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(stretchOf("2026-03-04T10:00:00.000Z", c.end).seconds(c.from ? std::optional(at(*c.from))
                                                                                     : std::nullopt,
                                                                              at(c.to)),
                         c.seconds)
            << c.to;
}

TEST(Stretch, RoundTripsThroughItsRow)
{
    Stretch stretch = stampedSample(stretchOf("2026-03-04T10:00:00.000Z", "2026-03-04T10:30:00.125Z",
                                              StretchKind::waitingForInput, StretchSubjectKind::conversation));
    stretch.tokens = {1, 2, 3, 4};
    EXPECT_EQ(encodedColumns(stretch),
              (std::vector<std::string>{"subject_kind", "subject_id", "kind", "started_at", "ended_at",
                                        "input_tokens", "output_tokens", "cache_read_tokens", "cache_write_tokens"}));
    EXPECT_EQ(Stretch::schema.decode(storedRow(stretch)), stretch);
    const Stretch open = stampedSample(stretchOf("2026-03-04T10:00:00.000Z", std::nullopt));
    EXPECT_TRUE(open.isOpen());
    EXPECT_TRUE(open.tokens.isZero());
    EXPECT_EQ(Stretch::schema.decode(storedRow(open)), open);
}

TEST(Stretch, DecodingNamesTheBadColumn)
{
    expectDecodingFailures(stretchOf("2026-03-04T10:00:00.000Z", std::nullopt),
                         {
                             {"subject_kind", SQLValue(), "stretches.subject_kind is not present."},
                             {"kind", SQLValue(), "stretches.kind is not present."},
                             {"output_tokens", SQLValue(), "stretches.output_tokens is not present."},
                             {"input_tokens", SQLValue("5"), "stretches.input_tokens is not an integer."},
                             {"cache_write_tokens", SQLValue("5"), "stretches.cache_write_tokens is not an integer."},
                             {"kind", SQLValue("quorlClosed"),
                              "stretches.kind is not one of working, waiting_for_input, waiting_to_test, "
                              "running_gate, background_task, held_by_limit, idle, quorl_closed, stopped but "
                              "'quorlClosed'."},
                         });
}

TEST(Stretch, ValidationAppliesItsRulesInOrder)
{
    const std::string queueRule = "Stopped is the queue's category, and the queue's only one.";
    const std::string endRule = "A stretch cannot end before it starts.";
    const std::string tokenRule = "A token count cannot be negative.";
    struct Case {
        StretchSubjectKind subject;
        StretchKind kind;
        std::optional<std::string_view> end;
        TokenCount tokens;
        std::string expected;
    };
    const Case cases[] = {
        {StretchSubjectKind::queue, StretchKind::stopped, std::nullopt, {}, ""},
        {StretchSubjectKind::queue, StretchKind::idle, std::nullopt, {}, queueRule},
        {StretchSubjectKind::story, StretchKind::stopped, std::nullopt, {}, queueRule},
        {StretchSubjectKind::story, StretchKind::working, "2026-03-04T09:59:59.000Z", {}, endRule},
        {StretchSubjectKind::story, StretchKind::working, "2026-03-04T10:00:00.000Z", {}, ""},
        {StretchSubjectKind::story, StretchKind::working, std::nullopt, {0, 0, 0, -1}, tokenRule},
        {StretchSubjectKind::story, StretchKind::working, "2026-03-04T09:00:00.000Z", {0, 0, 0, -1}, endRule},
        {StretchSubjectKind::queue, StretchKind::working, "2026-03-04T09:00:00.000Z", {-1, 0, 0, 0}, queueRule},
    };
    for (const Case &c : cases) {
        Stretch stretch = stretchOf("2026-03-04T10:00:00.000Z", c.end, c.kind, c.subject);
        stretch.tokens = c.tokens;
        EXPECT_EQ(refusal(stretch), c.expected) << rawValue(c.kind);
    }
}

} // namespace
} // namespace quorl
