#include "lifecycle/engine/snapshot/work_snapshot.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

const Date baseDate = Date(std::chrono::seconds(1'800'000'000));

StageSegment segment(SegmentState state)
{
    return {Stage::story(StoryStage::build), std::nullopt, std::nullopt, state, "Build", false};
}

InputChipModel chip(InputKind kind, bool soon)
{
    return {kind, std::nullopt, QUuid::createUuid(), soon, std::nullopt};
}

TEST(StoryStatusTest, FirstRuleThatAppliesDecides)
{
    struct Case {
        const char *name;
        bool started;
        bool merged;
        bool held;
        std::optional<InputChipModel> chip;
        std::vector<SegmentState> segments;
        bool agent;
        bool background;
        StoryStatus status;
    };
    const Case cases[] = {
        {"merged without developer", false, true, false, chip(InputKind::look, false), {SegmentState::failed}, true,
         false, StoryStatus::finished},
        {"ready", false, false, false, std::nullopt, {}, false, false, StoryStatus::upcoming},
        {"held over chip and failure", false, false, true, chip(InputKind::look, false), {SegmentState::failed},
         true, false, StoryStatus::held},
        {"look while working", true, false, false, chip(InputKind::look, false), {SegmentState::failed}, true, false,
         StoryStatus::review},
        {"direction", true, false, false, chip(InputKind::direction, false), {}, false, false, StoryStatus::review},
        {"answer", true, false, false, chip(InputKind::answer, false), {}, true, false, StoryStatus::question},
        {"failed while working", true, false, false, std::nullopt, {SegmentState::failed}, true, false,
         StoryStatus::failed},
        {"soon chip under failure", true, false, false, chip(InputKind::answer, true), {SegmentState::failed}, false,
         false, StoryStatus::failed},
        {"working", true, false, false, chip(InputKind::answer, true), {SegmentState::running}, true, true,
         StoryStatus::working},
        {"background work", true, false, false, std::nullopt, {}, false, true, StoryStatus::background},
        {"running segment", true, false, false, std::nullopt, {SegmentState::done, SegmentState::running}, false,
         false, StoryStatus::background},
        {"soon chip alone", true, false, false, chip(InputKind::answer, true), {SegmentState::current}, false, false,
         StoryStatus::question},
        {"nothing", true, false, false, std::nullopt, {SegmentState::current}, false, false, StoryStatus::idle},
    };
    for (const Case &each : cases) {
        StoryEntry story;
        if (each.started)
            story.developerConversationID = QUuid::createUuid();
        if (each.merged)
            story.mergedAt = baseDate;
        story.held = each.held;
        story.chip = each.chip;
        for (SegmentState state : each.segments)
            story.segments.push_back(segment(state));
        story.agentWorking = each.agent;
        story.backgroundWork = each.background;
        EXPECT_EQ(story.status(), each.status) << each.name;
    }
    EXPECT_FALSE(underway(StoryStatus::finished));
    EXPECT_FALSE(underway(StoryStatus::held));
    EXPECT_TRUE(underway(StoryStatus::idle));
}

TEST(StoryStatusTest, NotStartedUntilADeveloperOrAMerge)
{
    StoryEntry story;
    EXPECT_EQ(story.notStarted(), StoryNotStarted::ready);
    story.held = true;
    EXPECT_EQ(story.notStarted(), StoryNotStarted::held);
    story.mergedAt = baseDate;
    EXPECT_EQ(story.notStarted(), std::nullopt);
    story.mergedAt.reset();
    story.developerConversationID = QUuid::createUuid();
    EXPECT_EQ(story.notStarted(), std::nullopt);
}

TEST(StoryStatusTest, SubtaskLinesSayWhatWaits)
{
    struct Case {
        bool signedOff;
        std::optional<InputKind> waiting;
        bool focus;
        const char *stage;
        bool yours;
    };
    const Case cases[] = {
        {true, InputKind::look, true, "Approved", false},
        {false, InputKind::direction, false, "Your direction", true},
        {false, InputKind::signOff, false, "Your look", true},
        {false, InputKind::look, true, "Your look", true},
        {false, std::nullopt, true, "Next", false},
        {false, std::nullopt, false, "", false},
    };
    StoryEntry story;
    for (const Case &each : cases) {
        SubtaskEntry subtask;
        subtask.id = QUuid::createUuid();
        subtask.what = "Part " + std::to_string(story.subtasks.size());
        if (each.signedOff)
            subtask.signedOffAt = baseDate;
        subtask.waiting = each.waiting;
        subtask.focus = each.focus;
        story.subtasks.push_back(subtask);
    }
    const auto check = [&](const std::vector<CardLine> &lines, bool started) {
        ASSERT_EQ(lines.size(), std::size(cases));
        for (std::size_t index = 0; index < lines.size(); ++index) {
            const Case &each = cases[index];
            const bool next = std::string(each.stage) == "Next";
            EXPECT_EQ(lines[index], (CardLine{story.subtasks[index].id, story.subtasks[index].what,
                                              next && !started ? "" : each.stage, each.signedOff, each.yours}))
                << index;
        }
    };
    // Before a developer starts, a focused subtask says nothing yet.
    check(story.subtaskLines(), false);
    story.developerConversationID = QUuid::createUuid();
    check(story.subtaskLines(), true);
    story.developerConversationID.reset();
    story.mergedAt = baseDate;
    check(story.subtaskLines(), true);
    EXPECT_EQ(story.parts(), (std::vector<std::string>{"Part 0", "Part 1", "Part 2", "Part 3", "Part 4", "Part 5"}));
    EXPECT_TRUE(StoryEntry().subtaskLines().empty());
}

TEST(StoryStatusTest, StoryLinesOfAnEpic)
{
    StoryEntry merged;
    merged.id = QUuid::createUuid();
    merged.title = "Pay";
    merged.mergedAt = baseDate;
    StoryEntry phased;
    phased.id = QUuid::createUuid();
    phased.title = "Ship";
    phased.segments = {{Stage::epic(EpicStage::phases), std::nullopt, 1, SegmentState::current, "Phase 2 of 3", true}};
    EpicEntry epic;
    epic.stories = {phased.id, QUuid::createUuid(), merged.id};
    WorkSnapshot snapshot;
    snapshot.stories = {merged, phased};
    snapshot.epics = {epic};
    snapshot.now = baseDate;
    EXPECT_EQ(snapshot.storyLines(epic), (std::vector<CardLine>{{phased.id, "Ship", "Phase 2 \u00B7 3 of 5", false, false},
                                                               {merged.id, "Pay", "Merged", true, false}}));
}

} // namespace
} // namespace quorl
