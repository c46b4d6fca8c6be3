#include "lifecycle/engine/snapshot/epic_progress_text.h"

#include "conversations/lifecycle/work_format.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quorl {
namespace {

using namespace std::chrono_literals;

// Noon, so that the date reads the same in every zone the tests run in.
const Date progressNoon = Date(std::chrono::milliseconds(1772712000000)); // 5 Mar 2026, 12:00 UTC

StoryEntry progressStory(bool merged)
{
    StoryEntry story;
    story.id = QUuid::createUuid();
    story.title = "Story";
    if (merged)
        story.mergedAt = progressNoon;
    return story;
}

EpicEntry progressEpic(const std::string &title, EpicColumn column)
{
    EpicEntry epic;
    epic.id = QUuid::createUuid();
    epic.title = title;
    epic.column = column;
    epic.createdAt = progressNoon - 72h;
    return epic;
}

// An epic with three stories of which `merged` are merged, alone in its
// snapshot.
WorkSnapshot progressSnapshot(EpicEntry epic, int merged)
{
    WorkSnapshot snapshot;
    snapshot.now = progressNoon;
    for (int index = 0; index < 3; ++index) {
        StoryEntry story = progressStory(index < merged);
        story.epicID = epic.id;
        epic.stories.push_back(story.id);
        snapshot.stories.push_back(story);
    }
    snapshot.epics.push_back(std::move(epic));
    return snapshot;
}

TEST(EpicProgressText, LinePerColumn)
{
    struct Case {
        const char *name;
        EpicColumn column;
        double agent, waiting, coordinator;
        std::int64_t tokens;
        bool tonight;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"retro with tokens", EpicColumn::retro, 754, 0, 0, 15000, false,
         "2 of 3 merged · 12m agent time · 15k tokens"},
        {"history without tokens", EpicColumn::history, 59, 0, 0, 0, false, "2 of 3 merged · 59s agent time"},
        {"in progress waits always", EpicColumn::inProgress, 3600, 0, 0, 0, false,
         "2 of 3 merged · 1h 00m agent time · 0s waiting for input"},
        {"in progress with tokens", EpicColumn::inProgress, 120, 150, 0, 999, false,
         "2 of 3 merged · 2m agent time · 999 tokens · 2m waiting for input"},
        {"queued tonight", EpicColumn::queued, 0, 0, 300, 0, true,
         "2 of 3 merged · runs tonight; inputs wait for the morning"},
        {"queued starting", EpicColumn::queued, 0, 0, 0, 0, false, "2 of 3 merged · starting"},
        {"queued with a coordinator", EpicColumn::queued, 0, 0, 300, 0, false,
         "2 of 3 merged · coordinator 5m · starting"},
        {"proposal", EpicColumn::proposals, 10, 10, 0, 10, false, "2 of 3 merged"},
        {"proposal with a coordinator", EpicColumn::proposals, 0, 0, 45, 0, false,
         "2 of 3 merged · coordinator 45s"},
    };
    for (const Case &c : cases) {
        EpicEntry epic = progressEpic("Checkout", c.column);
        epic.agentSeconds = c.agent;
        epic.waitingSeconds = c.waiting;
        epic.coordinatorSeconds = c.coordinator;
        epic.tokens = c.tokens;
        epic.tonight = c.tonight;
        const WorkSnapshot snapshot = progressSnapshot(epic, 2);
        EXPECT_EQ(EpicProgressText::line(snapshot.epics[0], snapshot), c.expected) << c.name;
    }
}

TEST(EpicProgressText, LineOfAnEpicWithoutStoriesAndOfOneWaitingBehindAnother)
{
    WorkSnapshot snapshot;
    snapshot.now = progressNoon;
    EpicEntry before = progressEpic("Search", EpicColumn::inProgress);
    EpicEntry waiting = progressEpic("Checkout", EpicColumn::queued);
    waiting.startsAfter = before.id;
    snapshot.epics = {before, waiting};
    EXPECT_EQ(EpicProgressText::line(snapshot.epics[1], snapshot), "0 of 0 merged · starts when Search is released");
    snapshot.epics[0].releasedAt = progressNoon;
    EXPECT_EQ(EpicProgressText::line(snapshot.epics[1], snapshot), "0 of 0 merged · starting");
}

TEST(EpicProgressText, KickerPerColumn)
{
    const std::string date = WorkFormat::date(progressNoon);
    const std::string created = WorkFormat::date(progressNoon - 72h);
    struct Case {
        const char *name;
        std::function<void(EpicEntry &)> shape;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"proposal without a plan", [](EpicEntry &e) { e.column = EpicColumn::proposals; }, "Epic · proposal"},
        {"proposal dated by its green light",
         [](EpicEntry &e) {
             e.column = EpicColumn::proposals;
             e.planHash = "abc";
             e.greenLightInput = Input(InputKind::greenLight, e.id, std::nullopt, std::nullopt, progressNoon,
                                       Party::quorl(), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                       std::nullopt, std::nullopt);
         },
         "Epic · proposal, written " + date},
        {"proposal dated by its creation",
         [](EpicEntry &e) {
             e.column = EpicColumn::proposals;
             e.planHash = "abc";
         },
         "Epic · proposal, written " + created},
        {"in progress", [](EpicEntry &e) { e.column = EpicColumn::inProgress; }, "Epic · in progress"},
        {"in progress since its pick-up",
         [](EpicEntry &e) {
             e.column = EpicColumn::inProgress;
             e.pickedUpAt = progressNoon;
         },
         "Epic · in progress since " + date},
        {"retro without a ready date",
         [](EpicEntry &e) {
             e.column = EpicColumn::retro;
             e.retroStanding = RetroState::writing;
         },
         "Epic · ready  · writing its report card"},
        {"retro not started",
         [](EpicEntry &e) {
             e.column = EpicColumn::retro;
             e.readyAt = progressNoon;
             e.retroStanding = RetroState::notStarted;
         },
         "Epic · ready " + date + " · its retro has not started"},
        {"retro held",
         [](EpicEntry &e) {
             e.column = EpicColumn::retro;
             e.readyAt = progressNoon;
             e.retroStanding = RetroState::heldByLimit;
         },
         "Epic · ready " + date + " · its retro is held by a usage limit"},
        {"retro stopped",
         [](EpicEntry &e) {
             e.column = EpicColumn::retro;
             e.readyAt = progressNoon;
             e.retroStanding = RetroState::stopped;
         },
         "Epic · ready " + date + " · its retro stopped without a report card"},
        {"retro written",
         [](EpicEntry &e) {
             e.column = EpicColumn::retro;
             e.readyAt = progressNoon;
         },
         "Epic · ready " + date + " · its report card is written"},
        {"history",
         [](EpicEntry &e) {
             e.column = EpicColumn::history;
             e.readyAt = progressNoon;
         },
         "Epic · ready " + date},
        {"history without a ready date", [](EpicEntry &e) { e.column = EpicColumn::history; }, "Epic · ready "},
    };
    for (const Case &c : cases) {
        EpicEntry epic = progressEpic("Checkout", EpicColumn::proposals);
        c.shape(epic);
        const WorkSnapshot snapshot = progressSnapshot(epic, 0);
        EXPECT_EQ(EpicProgressText::kicker(snapshot.epics[0], snapshot), c.expected) << c.name;
    }
}

TEST(EpicProgressText, KickersOfTheQueue)
{
    const std::string date = WorkFormat::date(progressNoon);
    WorkSnapshot snapshot;
    snapshot.now = progressNoon;
    const auto queued = [&](const std::string &title, std::int64_t order, bool tonight) {
        EpicEntry epic = progressEpic(title, EpicColumn::queued);
        epic.queueOrder = order;
        epic.tonight = tonight;
        epic.buildStartedAt = progressNoon;
        snapshot.epics.push_back(epic);
    };
    queued("Tonight first", 0, true);
    queued("Search", 1, false);
    queued("Checkout", 2, false);
    queued("Tonight later", 3, true);
    const std::vector<std::string> expected = {
        "Epic · tonight", "Epic · next in the queue, build started " + date,
        "Epic · queued, build started " + date, "Epic · tonight"};
    for (std::size_t index = 0; index < expected.size(); ++index)
        EXPECT_EQ(EpicProgressText::kicker(snapshot.epics[index], snapshot), expected[index]) << index;
}

TEST(EpicProgressText, PhaseMeta)
{
    const std::string date = WorkFormat::date(progressNoon);
    const auto run = [](std::optional<GateResult> result, bool finished) {
        return GateRun(GateKind::phase, QUuid::createUuid(), "abc", GateRequester::developer, progressNoon - 1h,
                       finished ? std::optional<Date>(progressNoon) : std::nullopt, result);
    };
    const std::vector<TestEntry> timed = {{QUuid::createUuid(), "a", 90000}, {QUuid::createUuid(), "b", 30000}};
    const std::vector<TestEntry> untimed = {{QUuid::createUuid(), "a", std::nullopt}};
    struct Case {
        const char *name;
        std::int64_t position;
        std::vector<TestEntry> tests;
        std::size_t stories;
        std::optional<GateRun> gate;
        bool ready;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"ready overrides", 0, timed, 2, run(GateResult::red, true), true, "ready " + date},
        {"first phase, no tests, no stories", 0, {}, 0, std::nullopt, false, "phase gate: 0 tests · when it merges"},
        {"first phase with timed tests", 0, timed, 2, std::nullopt, false,
         "phase gate: 2 tests · ~2 min · when both merge"},
        {"later phase names the one before", 1, untimed, 3, std::nullopt, false,
         "starts when phase 1's gate is green · gate: 1 test"},
        {"running", 2, timed, 1, run(std::nullopt, false), false, "phase gate running · 2 tests · ~2 min"},
        {"green", 0, untimed, 1, run(GateResult::green, true), false, "phase gate green " + date + " · 1 test"},
        {"red", 0, untimed, 1, run(GateResult::red, true), false, "phase gate red " + date + " · 1 test"},
        {"aborted", 0, untimed, 1, run(GateResult::aborted, true), false, "phase gate aborted " + date + " · 1 test"},
        {"finished without a result", 1, {}, 1, run(std::nullopt, true), false,
         "phase gate stopped " + date + " · 0 tests"},
    };
    for (const Case &c : cases) {
        PhaseEntry phase;
        phase.position = c.position;
        phase.tests = c.tests;
        for (std::size_t index = 0; index < c.stories; ++index)
            phase.stories.push_back(QUuid::createUuid());
        phase.gate = c.gate;
        EpicEntry epic = progressEpic("Checkout", EpicColumn::inProgress);
        if (c.ready)
            epic.readyAt = progressNoon;
        EXPECT_EQ(EpicProgressText::phaseMeta(phase, epic), c.expected) << c.name;
    }
}

TEST(EpicProgressText, NumbersHelpIsTheToolTipByteForByte)
{
    const std::string expected =
        "Agent time and tokens are summed from the epic's stories and its own conversations. Tokens count what the "
        "provider handled: sent, generated, read from and written to the prompt cache. Quorl keeps no cost figure: a "
        "subscription makes one meaningless.";
    EXPECT_EQ(std::string(EpicProgressText::numbersHelp), expected);
    EXPECT_EQ(std::strlen(EpicProgressText::numbersHelp), 249u);
}

} // namespace
} // namespace quorl
