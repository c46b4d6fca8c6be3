#include "lifecycle/engine/plans/retro_text.h"

#include "record_builders.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quorl::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const Date start = Date(seconds(1'800'000'000));

GateRun retroRun(GateKind kind, std::optional<double> lasted, std::optional<GateResult> result = GateResult::green)
{
    std::optional<Date> finished;
    if (lasted)
        finished = start + milliseconds(static_cast<std::int64_t>(*lasted * 1000));
    return GateRun(kind, fixedID("5"), "abc", GateRequester::developer, start, finished, result);
}

Event event(EventKind kind, std::optional<std::string> detail)
{
    return Event(start, kind, EventSubjectKind::story, fixedID("5"), std::nullopt, std::nullopt, std::move(detail));
}

TEST(RetroTextTest, MeasurementsReadAsTheRetroExpectsThem)
{
    RetroText retro;
    retro.epicRecord = "# Epic: Accounts\n\n- id: e1";
    retro.notes = {{"Sign in", "The token\n  expires early.\n\n"}, {"Sign out", "Fine."}};
    retro.totals = StretchTotals({{StretchKind::working, 3661}, {StretchKind::idle, 30}, {StretchKind::stopped, 0}},
                                 TokenCount{10, 20, 30, 40});
    retro.gateRuns = {
        // Four story runs: the median of an even count is the upper middle.
        retroRun(GateKind::story, 40), retroRun(GateKind::story, 10, GateResult::red), retroRun(GateKind::story, 30),
        retroRun(GateKind::story, 20.9),
        // Three phase runs, and one still going that does not count.
        retroRun(GateKind::phase, 500), retroRun(GateKind::phase, 5), retroRun(GateKind::phase, 50.7, GateResult::aborted),
        retroRun(GateKind::phase, std::nullopt, std::nullopt),
        // A kind whose one run is still going has no line; one finished run
        // still says "times".
        retroRun(GateKind::epic, std::nullopt, std::nullopt), retroRun(GateKind::release, 12, GateResult::red)};
    retro.events = {event(EventKind::warning, std::nullopt), event(EventKind::merged, "at abc"),
                    event(EventKind::rePlan, "Phase two split."), event(EventKind::warning, "Build started early.")};

    EXPECT_EQ(retro.text(), "# Epic: Accounts\n\n- id: e1\n"
                            "\n## Retro notes\n\n"
                            "- Sign in: The token \u00b7 expires early.\n"
                            "- Sign out: Fine.\n"
                            "\n## Measurements\n\n"
                            "- working: 61 min\n"
                            "- idle: 0 min\n"
                            "- tokens: 100 (10 sent, 20 generated, 30 read from cache, 40 written to cache)\n"
                            "- story gate: ran 4 times, 3 green, median 30 s\n"
                            "- phase gate: ran 3 times, 2 green, median 50 s\n"
                            "- release gate: ran 1 times, 0 green, median 12 s\n"
                            "- warning: \n"
                            "- re_plan: Phase two split.\n"
                            "- warning: Build started early.");
}

TEST(RetroTextTest, AnEpicWithNothingMeasuredHasOnlyItsHeadings)
{
    RetroText retro;
    retro.epicRecord = "# Epic: Quiet";
    retro.totals = StretchTotals({{StretchKind::working, 0}}, TokenCount{});
    retro.gateRuns = {retroRun(GateKind::story, std::nullopt, std::nullopt)};
    retro.events = {event(EventKind::merged, "at abc")};
    EXPECT_EQ(retro.text(), "# Epic: Quiet\n\n## Retro notes\n\n\n## Measurements\n");
}

TEST(RetroTextTest, OnlyOneTokenCountIsEnoughForTheTokenLine)
{
    const std::vector<std::pair<TokenCount, std::string>> cases{
        {TokenCount{0, 0, 0, 7}, "- tokens: 7 (0 sent, 0 generated, 0 read from cache, 7 written to cache)"},
        {TokenCount{1234567, 0, 0, 0}, "- tokens: 1234567 (1234567 sent, 0 generated, 0 read from cache, 0 written "
                                       "to cache)"},
    };
    for (const auto &[tokens, line] : cases) {
        RetroText retro;
        retro.totals = StretchTotals({}, tokens);
        const std::string text = retro.text();
        EXPECT_EQ(text.substr(text.rfind('\n') + 1), line);
    }
}

} // namespace
} // namespace quorl::testing
