#include "record/setup/finding.h"

#include "record_rows.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace quorl::testing;

Finding cleanup()
{
    return Finding(FindingKind::cleanup, "Dead code", "It slows reading.", "", std::nullopt, FindingStatus::open);
}

TEST(Finding, RoundTripsThroughItsRow)
{
    Finding setup(FindingKind::setup, "No tests\nat all", "Nothing proves the work.", "tests", QUuid::createUuid(),
                  FindingStatus::done, at("2026-03-04T10:00:00.000Z"), SetupPart::tests);
    setup = stampedSample(setup);
    EXPECT_EQ(Finding::schema.decode(storedRow(setup)), setup);
    const Row plain = storedRow(cleanup());
    for (const char *column : {"found_by", "done_at", "part"})
        EXPECT_TRUE(plain.value(column).isNull()) << column;
    EXPECT_EQ(encodedColumns(cleanup()), (std::vector<std::string>{"kind", "what", "why", "where", "found_by",
                                                                    "status", "done_at", "part"}));
}

TEST(Finding, DecodingNamesTheBadColumn)
{
    expectDecodingFailures(cleanup(), {
                                        {"status", SQLValue(), "housekeeping.status is not present."},
                                        {"kind", SQLValue("optimization"),
                                         "housekeeping.kind is not one of cleanup, optimisation, setup but "
                                         "'optimization'."},
                                        {"where", SQLValue(1), "housekeeping.where is not text."},
                                        {"what", SQLValue(), "housekeeping.what is not present."},
                                    });
    EXPECT_EQ(Finding::schema.decode(storedRow(cleanup())).part, std::nullopt);
}

TEST(Finding, ValidationAppliesItsRulesInOrder)
{
    const std::string doneRule = "A finding is done exactly when it has done_at.";
    const std::string setupRule = "A setup finding names its part, and only a setup finding does.";
    const auto variant = [](auto change) {
        Finding finding = cleanup();
        change(finding);
        return finding;
    };
    struct Case {
        Finding finding;
        std::string expected;
    };
    const Case cases[] = {
        {cleanup(), ""},
        {variant([](Finding &f) { f.what = "  "; }), "What a finding found cannot be empty."},
        {variant([](Finding &f) { f.why = " \n"; }), "Why a finding matters cannot be empty."},
        {variant([](Finding &f) { f.why = "two\nlines"; }), "A finding's why must be one line."},
        {variant([](Finding &f) { f.what = "two\nlines"; }), ""},
        {variant([](Finding &f) { f.status = FindingStatus::done; }), doneRule},
        {variant([](Finding &f) { f.doneAt = at("2026-03-04T10:00:00.000Z"); }), doneRule},
        {variant([](Finding &f) {
             f.status = FindingStatus::dismissed;
             f.doneAt = at("2026-03-04T10:00:00.000Z");
         }),
         doneRule},
        {variant([](Finding &f) {
             f.status = FindingStatus::done;
             f.doneAt = at("2026-03-04T10:00:00.000Z");
         }),
         ""},
        {variant([](Finding &f) { f.kind = FindingKind::setup; }), setupRule},
        {variant([](Finding &f) {
             f.kind = FindingKind::optimisation;
             f.part = SetupPart::tests;
         }),
         setupRule},
        {variant([](Finding &f) {
             f.kind = FindingKind::setup;
             f.part = SetupPart::readme;
         }),
         ""},
        {variant([](Finding &f) {
             f.kind = FindingKind::setup;
             f.status = FindingStatus::done;
         }),
         doneRule},
        {variant([](Finding &f) {
             f.what = "";
             f.why = "";
         }),
         "What a finding found cannot be empty."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(refusal(c.finding), c.expected) << c.finding.what << " / " << c.finding.why;
}

} // namespace
} // namespace quorl
