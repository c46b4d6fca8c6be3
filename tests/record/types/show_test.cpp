#include "record/types/show.h"

#include "record_rows.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace quorl::testing;

Show waiting()
{
    return Show(QUuid::createUuid(), std::nullopt, QUuid::createUuid(), QUuid::createUuid(), "abc123",
                "The button is blue.", std::nullopt, at("2026-03-04T10:00:00.000Z"));
}

TEST(Show, RoundTripsThroughItsRow)
{
    Show judged(QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid(), "abc",
                "  Check it  ", "line one\nline two", at("2026-03-04T10:00:00.000Z"), ShowVerdict::directionRight,
                at("2026-03-04T10:05:00.000Z"), "fine", at("2026-03-04T11:00:00.000Z"), InstallResult::installed,
                at("2026-03-04T09:59:00.000Z"));
    judged = stampedSample(judged);
    EXPECT_EQ(Show::schema.decode(storedRow(judged)), judged);
    const Show plain = stampedSample(waiting());
    const Show decoded = Show::schema.decode(storedRow(plain));
    EXPECT_EQ(decoded, plain);
    EXPECT_FALSE(decoded.subtaskID);
    EXPECT_FALSE(decoded.verdict);
    EXPECT_EQ(encodedColumns(plain),
              (std::vector<std::string>{"story_id", "subtask_id", "surface_id", "conversation_id", "commit_sha",
                                        "what_to_check", "address", "shown_at", "verdict", "verdict_at",
                                        "verdict_note", "reopened_at", "install", "install_at"}));
}

TEST(Show, DecodingNamesTheBadColumn)
{
    expectDecodingFailures(waiting(),
                         {
                             {"what_to_check", SQLValue(1), "shows.what_to_check is not text."},
                             {"commit_sha", SQLValue(), "shows.commit_sha is not present."},
                             {"surface_id", SQLValue(), "shows.surface_id is not present."},
                             {"verdict", SQLValue("approve"),
                              "shows.verdict is not one of approved, sent_back, direction_right, redirect but "
                              "'approve'."},
                             {"install", SQLValue("done"),
                              "shows.install is not one of installing, installed, failed but 'done'."},
                         });
}

TEST(Show, ValidationAppliesItsRulesInOrder)
{
    const auto variant = [](auto change) {
        Show show = waiting();
        change(show);
        return show;
    };
    const std::string verdictRule = "A show's verdict and its time go together.";
    const std::string installRule = "A show's install result and its time go together.";
    struct Case {
        Show show;
        std::string expected;
    };
    const Case cases[] = {
        {waiting(), ""},
        {variant([](Show &s) {
             s.commitSHA = " ";
             s.whatToCheck = "";
         }),
         "A show's commit cannot be empty."},
        {variant([](Show &s) { s.whatToCheck = "   "; }), "What to check cannot be empty."},
        {variant([](Show &s) { s.address = ""; }), "A show's address, when given, cannot be empty."},
        {variant([](Show &s) { s.address = "one\ntwo"; }), ""},
        {variant([](Show &s) { s.verdict = ShowVerdict::approved; }), verdictRule},
        {variant([](Show &s) { s.verdictAt = at("2026-03-04T10:05:00.000Z"); }), verdictRule},
        {variant([](Show &s) { s.install = InstallResult::failed; }), installRule},
        {variant([](Show &s) { s.installAt = at("2026-03-04T10:05:00.000Z"); }), installRule},
        {variant([](Show &s) {
             s.verdict = ShowVerdict::redirect;
             s.install = InstallResult::installing;
         }),
         verdictRule},
        {variant([](Show &s) {
             s.verdictNote = "note";
             s.reopenedAt = at("2026-03-04T10:05:00.000Z");
         }),
         ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(refusal(c.show), c.expected) << c.show.whatToCheck;
}

} // namespace
} // namespace quorl
