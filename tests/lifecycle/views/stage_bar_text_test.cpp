#include "record/vocabulary/stage_bar_text.h"
#include "lifecycle/views/segment_samples.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace testing;
using State = SegmentState;

TEST(StageBarText, TellsWhereTheBarIsAndItsOneLineTexts)
{
    struct Case {
        const char *name;
        std::vector<StageSegment> segments;
        std::optional<std::size_t> now;
        std::string compressed;
        std::string shortText;
    };
    const std::vector<Case> cases = {
        {"no segments", {}, std::nullopt, "", ""},
        {"epic in its second phase", epicInSecondPhase(), 3, "Phase 2 of 3", "Phase 2 · 3 of 5"},
        {"story in a subtask: the stage, counted among the bar's stages", storyInSecondSubtask(), 1, "Subtasks",
         "Subtasks · 1 of 5"},
        {"none current: the last, and the fallback's texts even for phases",
         {epic(EpicStage::proposal, State::done), phase(0, State::done), phase(1, State::todo)},
         2,
         "Phases",
         "Phases"},
        {"a current plain story stage gives its title, never its label",
         {story(StoryStage::build, State::done), segment(Stage::story(StoryStage::review), State::current, true,
                                                          "Review · by the checker")},
         1,
         "Review",
         "Review · 2 of 2"},
        {"a current release stage gives its label",
         {release(ReleaseStage::planned, State::done), release(ReleaseStage::build, State::running, true, "Build 2/4")},
         1,
         "Build 2/4",
         "Build · 2 of 2"},
        {"two current: only the first counts",
         {phase(0, State::running, true, "Phase 1 of 2"), phase(1, State::current, true, "Phase 2 of 2")},
         0,
         "Phase 1 of 2",
         "Phase 1 · 3 of 5"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(StageBarText::nowIndex(test.segments), test.now);
        EXPECT_EQ(StageBarText::compressed(test.segments), test.compressed);
        EXPECT_EQ(StageBarText::shortText(test.segments), test.shortText);
    }
}

TEST(StageBarText, LabelsTheFullBarsSegments)
{
    struct Case {
        const char *name;
        std::vector<StageSegment> segments;
        std::vector<std::string> labels;
    };
    const std::vector<Case> cases = {
        {"the current subtask's label on its own segment only",
         storyInSecondSubtask(),
         {"", "Subtasks · 2 of 3", "", "Build", "Review", "Gate", "Merged"}},
        {"no current subtask: the stage title once, on the first",
         {subtask(0, State::todo), subtask(1, State::todo), story(StoryStage::build, State::current, true)},
         {"Subtasks", "", "Build"}},
        {"phases: the current one's label, the others their number",
         epicInSecondPhase(),
         {"Proposal", "Queued", "Phase 1", "Phase 2 of 3", "Phase 3", "Gate", "Retro"}},
        {"two current phases both show their labels",
         {phase(0, State::running, true, "First"), phase(1, State::current, true, "Second")},
         {"First", "Second"}},
        {"a plain segment's label is never drawn",
         {segment(Stage::story(StoryStage::review), State::current, true, "Review · by the checker")},
         {"Review"}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<std::string> labels;
        for (std::size_t index = 0; index < test.segments.size(); ++index)
            labels.push_back(StageBarText::full(test.segments, index));
        EXPECT_EQ(labels, test.labels);
    }
}

TEST(StageBarText, NamesSegmentsAndTheirPartsInTooltips)
{
    const std::vector<std::string> parts = {"Sign-in page", "Password reset"};
    struct Case {
        const char *name;
        StageSegment segment;
        std::string tooltip;
    };
    const std::vector<Case> cases = {
        {"a phase with its part", phase(0, State::done), "Phases · Sign-in page"},
        {"a subtask with its part", subtask(1, State::todo), "Subtasks · Password reset"},
        {"off says none even with a part", subtask(0, State::off), "Subtasks · none"},
        {"an off plain stage", story(StoryStage::review, State::off), "Review · none"},
        {"a subtask index beyond the parts gives the stage title", subtask(2, State::todo), "Subtasks"},
        {"a phase index beyond the parts gives the phase's name", phase(2, State::todo), "Phase 3"},
        {"a plain segment gives its name", epic(EpicStage::gate, State::todo), "Gate"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(StageBarText::tooltip(test.segment, parts), test.tooltip);
    }
    EXPECT_EQ(StageBarText::name(phase(0, State::todo)), "Phase 1");
    EXPECT_EQ(StageBarText::name(subtask(3, State::todo)), "Subtasks");
}

} // namespace
} // namespace quorl
