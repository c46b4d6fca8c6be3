#include "record/queries/epic_progress.h"
#include "record/queries/stage_segments.h"
#include "record/queries/story_progress.h"

#include "record_testing.h"
#include "work_samples.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace quorl {
namespace {

using namespace quorl::testing;

const Date noon = at("2026-03-04T12:00:00.000Z");

Date minutesAfterNoon(int minutes)
{
    return noon + std::chrono::minutes(minutes);
}

Input inputAbout(InputKind kind, const QUuid &about)
{
    return Input(kind, about, std::nullopt, std::nullopt, noon, Party::quorl(), std::nullopt, std::nullopt,
                 std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

GateRun runOf(GateKind kind, std::optional<GateResult> result)
{
    return GateRun(kind, QUuid::createUuid(), "abc", GateRequester::quorl, noon,
                   result ? std::optional(minutesAfterNoon(5)) : std::nullopt, result);
}

// A story's progress, built up step by step the way a scenario reads.
class StoryBar {
public:
    StoryBar() : m_progress{sample::bareItem(), {}, {}, {}, {}, std::nullopt, false, false, {}} {}

    StoryBar &completed(std::initializer_list<StoryStage> stages)
    {
        for (const StoryStage stage : stages)
            m_progress.completions.emplace_back(Stage::story(stage), m_progress.story.id, noon, Party::person());
        return *this;
    }
    StoryBar &standingIn(StoryStage stage)
    {
        for (const Stage &before : Stage::all(StageSubjectKind::story))
            if (before.place() < Stage::story(stage).place())
                completed({*before.storyStage()});
        return *this;
    }
    QUuid subtask(std::int64_t position)
    {
        m_progress.subtasks.emplace_back(m_progress.story.id, position, "step", std::nullopt, "judge", "not", false);
        return m_progress.subtasks.back().id;
    }
    QUuid show(std::optional<QUuid> subtaskID, std::optional<ShowVerdict> verdict = {}, int minute = 0)
    {
        m_progress.shows.emplace_back(m_progress.story.id, subtaskID, QUuid::createUuid(), QUuid::createUuid(),
                                      "abc", "look", std::nullopt, minutesAfterNoon(minute), verdict,
                                      verdict ? std::optional(minutesAfterNoon(minute + 1)) : std::nullopt);
        return m_progress.shows.back().id;
    }
    StoryBar &open(InputKind kind, const QUuid &about = QUuid::createUuid())
    {
        m_progress.openInputs.push_back(inputAbout(kind, about));
        return *this;
    }
    StoryBar &gate(std::optional<GateResult> result)
    {
        m_progress.latestGateRun = runOf(GateKind::story, result);
        return *this;
    }
    StoryBar &working()
    {
        m_progress.agentWorking = true;
        return *this;
    }
    StoryProgress &progress() { return m_progress; }
    std::vector<StageSegment> segments() const { return StageSegments::story(m_progress); }

private:
    StoryProgress m_progress;
};

// "label state", with a trailing "*" on the segment where the subject
// stands.
std::vector<std::string> drawn(const std::vector<StageSegment> &segments)
{
    std::vector<std::string> lines;
    for (const StageSegment &segment : segments)
        lines.push_back(segment.label + " " + std::string(text(segment.state)) + (segment.isCurrent ? "*" : ""));
    return lines;
}

using Lines = std::vector<std::string>;

struct Scenario {
    const char *name;
    std::function<void(StoryBar &)> build;
    Lines expected;
};

TEST(StageSegments, StoryBarsFollowTheirRules)
{
    const Lines restTodo{"Build todo", "Review todo", "Gate todo", "Merged todo"};
    const auto then = [](Lines head, const Lines &tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const Scenario scenarios[] = {
        {"draft without subtasks", [](StoryBar &) {}, then({"Subtasks off"}, restTodo)},
        {"draft: pieces by approval and looks",
         [](StoryBar &bar) {
             bar.show(bar.subtask(0), ShowVerdict::approved);
             bar.open(InputKind::look, bar.show(bar.subtask(1)));
             bar.subtask(2);
         },
         then({"Subtasks done", "Subtasks current", "Subtasks todo"}, restTodo)},
        {"everything complete",
         [](StoryBar &bar) {
             bar.subtask(0);
             bar.subtask(1);
             bar.completed({StoryStage::draft, StoryStage::subtasks, StoryStage::build, StoryStage::review,
                            StoryStage::gate, StoryStage::merged});
         },
         {"Subtasks done", "Subtasks done", "Build done", "Review done", "Gate done", "Merged done"}},
        {"everything complete without subtasks",
         [](StoryBar &bar) {
             bar.completed({StoryStage::draft, StoryStage::subtasks, StoryStage::build, StoryStage::review,
                            StoryStage::gate, StoryStage::merged});
         },
         {"Subtasks off", "Build done", "Review done", "Gate done", "Merged done"}},
        {"standing in subtasks without subtasks", [](StoryBar &bar) { bar.standingIn(StoryStage::subtasks); },
         then({"Subtasks off*"}, restTodo)},
        {"standing in subtasks, first approved",
         [](StoryBar &bar) {
             bar.standingIn(StoryStage::subtasks);
             bar.show(bar.subtask(0), ShowVerdict::directionRight);
             bar.subtask(1);
             bar.subtask(2);
         },
         then({"Subtasks done", "Subtasks \u00B7 2 of 3 next*", "Subtasks todo"}, restTodo)},
        {"standing in subtasks, all approved",
         [](StoryBar &bar) {
             bar.standingIn(StoryStage::subtasks);
             for (std::int64_t position : {0, 1, 2})
                 bar.show(bar.subtask(position), ShowVerdict::approved);
         },
         then({"Subtasks done", "Subtasks done", "Subtasks \u00B7 3 of 3 done*"}, restTodo)},
        {"a look away from the focus",
         [](StoryBar &bar) {
             bar.standingIn(StoryStage::subtasks).working();
             bar.subtask(0);
             bar.open(InputKind::direction, bar.show(bar.subtask(1)));
         },
         then({"Subtasks \u00B7 1 of 2 running*", "Subtasks current"}, restTodo)},
        {"a look at an older or deleted show changes nothing",
         [](StoryBar &bar) {
             bar.standingIn(StoryStage::subtasks);
             const QUuid first = bar.subtask(0);
             bar.open(InputKind::look, bar.show(first, std::nullopt, 0));
             bar.show(first, std::nullopt, 10);
             const QUuid second = bar.subtask(1);
             bar.show(second, std::nullopt, 0);
             bar.open(InputKind::look, bar.show(second, std::nullopt, 10));
             bar.progress().shows.back().deletedAt = noon;
         },
         then({"Subtasks \u00B7 1 of 2 next*", "Subtasks todo"}, restTodo)},
        {"shows at one instant: the later in the list is the latest",
         [](StoryBar &bar) {
             const QUuid first = bar.subtask(0);
             bar.show(first, ShowVerdict::approved, 0);
             bar.show(first, ShowVerdict::sentBack, 0);
             const QUuid second = bar.subtask(1);
             bar.show(second, ShowVerdict::sentBack, 0);
             bar.show(second, ShowVerdict::approved, 0);
         },
         then({"Subtasks todo", "Subtasks done"}, restTodo)},
        {"a done subtasks stage finishes every piece but a looked-at one",
         [](StoryBar &bar) {
             bar.standingIn(StoryStage::build);
             bar.subtask(0);
             bar.open(InputKind::look, bar.show(bar.subtask(1)));
         },
         {"Subtasks done", "Subtasks current", "Build next*", "Review todo", "Gate todo", "Merged todo"}},
        {"deleted subtasks draw nothing and pieces go by position",
         [](StoryBar &bar) {
             bar.standingIn(StoryStage::subtasks);
             bar.subtask(5);
             bar.show(bar.subtask(1), ShowVerdict::approved);
             bar.subtask(3);
             bar.progress().subtasks.back().deletedAt = noon;
         },
         then({"Subtasks done", "Subtasks \u00B7 2 of 2 next*"}, restTodo)},
        {"a green light waits on the person even while an agent works",
         [](StoryBar &bar) {
             bar.standingIn(StoryStage::review).working().open(InputKind::greenLight);
         },
         {"Subtasks off", "Build done", "Review current*", "Gate todo", "Merged todo"}},
        {"an answer that holds nothing up does not",
         [](StoryBar &bar) { bar.standingIn(StoryStage::review).working().open(InputKind::answer); },
         {"Subtasks off", "Build done", "Review running*", "Gate todo", "Merged todo"}},
        {"an answer that holds something up does",
         [](StoryBar &bar) {
             bar.standingIn(StoryStage::merged).open(InputKind::answer);
             bar.progress().openInputs.back().holdsUp = QUuid::createUuid();
         },
         {"Subtasks off", "Build done", "Review done", "Gate done", "Merged current*"}},
        {"answered and deleted inputs wait on nobody",
         [](StoryBar &bar) {
             bar.standingIn(StoryStage::review).open(InputKind::signOff).open(InputKind::investigate);
             bar.progress().openInputs[0].answeredAt = noon;
             bar.progress().openInputs[0].verdict = InputVerdict::signedOff;
             bar.progress().openInputs[1].deletedAt = noon;
         },
         {"Subtasks off", "Build done", "Review next*", "Gate todo", "Merged todo"}},
        {"gate without a run", [](StoryBar &bar) { bar.standingIn(StoryStage::gate); },
         {"Subtasks off", "Build done", "Review done", "Gate next*", "Merged todo"}},
        {"red gate", [](StoryBar &bar) { bar.standingIn(StoryStage::gate).working().gate(GateResult::red); },
         {"Subtasks off", "Build done", "Review done", "Gate failed*", "Merged todo"}},
        {"red gate with a sign-off waiting",
         [](StoryBar &bar) { bar.standingIn(StoryStage::gate).gate(GateResult::red).open(InputKind::signOff); },
         {"Subtasks off", "Build done", "Review done", "Gate current*", "Merged todo"}},
        {"running gate", [](StoryBar &bar) { bar.standingIn(StoryStage::gate).gate(std::nullopt); },
         {"Subtasks off", "Build done", "Review done", "Gate running*", "Merged todo"}},
        {"finished green gate", [](StoryBar &bar) { bar.standingIn(StoryStage::gate).gate(GateResult::green); },
         {"Subtasks off", "Build done", "Review done", "Gate next*", "Merged todo"}},
        {"finished aborted gate while an agent works",
         [](StoryBar &bar) { bar.standingIn(StoryStage::gate).gate(GateResult::aborted).working(); },
         {"Subtasks off", "Build done", "Review done", "Gate running*", "Merged todo"}},
        {"build with a looked-at story show",
         [](StoryBar &bar) { bar.open(InputKind::look, bar.standingIn(StoryStage::build).show(std::nullopt)); },
         {"Subtasks off", "Build current*", "Review todo", "Gate todo", "Merged todo"}},
        {"build: a looked-at subtask show does not count",
         [](StoryBar &bar) {
             bar.standingIn(StoryStage::build);
             bar.open(InputKind::look, bar.show(bar.subtask(0)));
         },
         {"Subtasks current", "Build next*", "Review todo", "Gate todo", "Merged todo"}},
        {"build with a story show while an agent works",
         [](StoryBar &bar) { bar.standingIn(StoryStage::build).working().show(std::nullopt); },
         {"Subtasks off", "Build running*", "Review todo", "Gate todo", "Merged todo"}},
        {"build with a story show while the person is waited on",
         [](StoryBar &bar) {
             bar.standingIn(StoryStage::build).open(InputKind::housekeeping).show(std::nullopt);
         },
         {"Subtasks off", "Build current*", "Review todo", "Gate todo", "Merged todo"}},
        {"a voided completion makes its stage current again",
         [](StoryBar &bar) {
             bar.standingIn(StoryStage::gate);
             bar.progress().completions[2].voidedAt = noon;
         },
         {"Subtasks off", "Build next*", "Review done", "Gate todo", "Merged todo"}},
    };
    for (const Scenario &scenario : scenarios) {
        StoryBar bar;
        scenario.build(bar);
        EXPECT_EQ(drawn(bar.segments()), scenario.expected) << scenario.name;
    }
}

TEST(StageSegments, StorySegmentsCarryTheirStageAndIndex)
{
    StoryBar bar;
    bar.standingIn(StoryStage::subtasks);
    bar.subtask(0);
    bar.subtask(1);
    const std::vector<StageSegment> segments = bar.segments();
    ASSERT_EQ(segments.size(), 6u);
    EXPECT_EQ(segments[1],
              (StageSegment{Stage::story(StoryStage::subtasks), 1, std::nullopt, SegmentState::todo, "Subtasks",
                            false}));
    EXPECT_EQ(segments[0].subtaskIndex, 0);
    EXPECT_EQ(segments[2], (StageSegment{Stage::story(StoryStage::build), std::nullopt, std::nullopt,
                                         SegmentState::todo, "Build", false}));
}

class EpicBar {
public:
    EpicBar() : m_progress{sample::bareEpic(), {}, {}, {}, std::nullopt, {}, false, {}} {}

    EpicBar &standingIn(EpicStage stage)
    {
        for (const Stage &before : Stage::all(StageSubjectKind::epic))
            if (before.place() < Stage::epic(stage).place())
                completed(*before.epicStage());
        return *this;
    }
    EpicBar &completed(EpicStage stage)
    {
        m_progress.completions.emplace_back(Stage::epic(stage), m_progress.epic.id, noon, Party::person());
        return *this;
    }
    QUuid phase(std::int64_t position)
    {
        m_progress.phases.emplace_back(m_progress.epic.id, position, "phase", "proves");
        return m_progress.phases.back().id;
    }
    EpicBar &phaseRun(const QUuid &phase, std::optional<GateResult> result)
    {
        m_progress.latestPhaseRuns.insert_or_assign(phase, runOf(GateKind::phase, result));
        return *this;
    }
    EpicBar &releaseRun(std::optional<GateResult> result)
    {
        m_progress.latestReleaseRun = runOf(GateKind::epic, result);
        return *this;
    }
    EpicBar &open(InputKind kind)
    {
        m_progress.openInputs.push_back(inputAbout(kind, QUuid::createUuid()));
        return *this;
    }
    EpicBar &working()
    {
        m_progress.agentWorking = true;
        return *this;
    }
    EpicProgress &progress() { return m_progress; }
    std::vector<StageSegment> segments() const { return StageSegments::epic(m_progress); }

private:
    EpicProgress m_progress;
};

TEST(StageSegments, EpicBarsFollowTheirRules)
{
    struct EpicScenario {
        const char *name;
        std::function<void(EpicBar &)> build;
        Lines expected;
    };
    const EpicScenario scenarios[] = {
        {"a new epic without phases", [](EpicBar &) {},
         {"Proposal next*", "Queued todo", "Phases off", "Gate todo", "Retro todo"}},
        {"standing in phases, two passed",
         [](EpicBar &bar) {
             bar.standingIn(EpicStage::phases);
             bar.phaseRun(bar.phase(0), GateResult::green);
             bar.phaseRun(bar.phase(1), GateResult::green);
             bar.phase(2);
         },
         {"Proposal done", "Queued done", "Phases done", "Phases done", "Phase 3 of 3 next*", "Gate todo",
          "Retro todo"}},
        {"standing in phases, all passed",
         [](EpicBar &bar) {
             bar.standingIn(EpicStage::phases).working();
             bar.phaseRun(bar.phase(0), GateResult::green);
             bar.phaseRun(bar.phase(1), GateResult::green);
         },
         {"Proposal done", "Queued done", "Phases done", "Phase 2 of 2 done*", "Gate todo", "Retro todo"}},
        {"red and running phase runs away from the focus",
         [](EpicBar &bar) {
             bar.standingIn(EpicStage::phases).open(InputKind::look);
             bar.phase(0);
             bar.phaseRun(bar.phase(1), GateResult::red);
             bar.phaseRun(bar.phase(2), std::nullopt);
             bar.phase(3);
         },
         {"Proposal done", "Queued done", "Phase 1 of 4 current*", "Phases failed", "Phases running", "Phases todo",
          "Gate todo", "Retro todo"}},
        {"a red phase run before the phases stage",
         [](EpicBar &bar) { bar.phaseRun(bar.phase(0), GateResult::red); },
         {"Proposal next*", "Queued todo", "Phases failed", "Gate todo", "Retro todo"}},
        {"a done phases stage finishes every phase",
         [](EpicBar &bar) {
             bar.standingIn(EpicStage::gate);
             bar.phaseRun(bar.phase(0), GateResult::red);
             bar.phase(1);
         },
         {"Proposal done", "Queued done", "Phases done", "Phases done", "Gate next*", "Retro todo"}},
        {"standing in phases without phases", [](EpicBar &bar) { bar.standingIn(EpicStage::phases).working(); },
         {"Proposal done", "Queued done", "Phases off*", "Gate todo", "Retro todo"}},
        {"deleted phases draw nothing",
         [](EpicBar &bar) {
             bar.standingIn(EpicStage::phases);
             bar.phase(1);
             bar.phase(0);
             bar.progress().phases.back().deletedAt = noon;
         },
         {"Proposal done", "Queued done", "Phase 1 of 1 next*", "Gate todo", "Retro todo"}},
        {"any open input waits on the person",
         [](EpicBar &bar) { bar.standingIn(EpicStage::queued).open(InputKind::answer); },
         {"Proposal done", "Queued current*", "Phases off", "Gate todo", "Retro todo"}},
        {"red epic gate", [](EpicBar &bar) { bar.standingIn(EpicStage::gate).releaseRun(GateResult::red); },
         {"Proposal done", "Queued done", "Phases off", "Gate failed*", "Retro todo"}},
        {"retro while an agent works", [](EpicBar &bar) { bar.standingIn(EpicStage::retro).working(); },
         {"Proposal done", "Queued done", "Phases off", "Gate done", "Retro running*"}},
    };
    for (const EpicScenario &scenario : scenarios) {
        EpicBar bar;
        scenario.build(bar);
        EXPECT_EQ(drawn(bar.segments()), scenario.expected) << scenario.name;
    }
}

TEST(StageSegments, OneLineTextsNameWhereTheSubjectStands)
{
    struct Case {
        const char *name;
        std::vector<StageSegment> segments;
        std::string compressed;
        std::string shortText;
    };
    StoryBar subtasksWithout;
    subtasksWithout.standingIn(StoryStage::subtasks);
    StoryBar subtasksWithFive;
    subtasksWithFive.standingIn(StoryStage::subtasks);
    for (std::int64_t position = 0; position < 5; ++position)
        subtasksWithFive.subtask(position);
    StoryBar draftApproved;
    draftApproved.show(draftApproved.subtask(0), ShowVerdict::approved);
    StoryBar complete;
    complete.completed({StoryStage::draft, StoryStage::subtasks, StoryStage::build, StoryStage::review,
                        StoryStage::gate, StoryStage::merged});
    EpicBar inPhases;
    inPhases.standingIn(EpicStage::phases);
    for (std::int64_t position = 0; position < 4; ++position)
        inPhases.phase(position);
    const Case cases[] = {
        {"empty", {}, "", ""},
        {"no subtasks", subtasksWithout.segments(), "Subtasks", "Subtasks \u00B7 1 of 5"},
        {"five subtasks", subtasksWithFive.segments(), "Subtasks", "Subtasks \u00B7 1 of 5"},
        {"draft with approved subtasks", draftApproved.segments(), "Build", "Build"},
        {"complete", complete.segments(), "Merged", "Merged"},
        {"epic in phases", inPhases.segments(), "Phases", "Phases \u00B7 3 of 5"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(StageSegments::compressed(c.segments), c.compressed) << c.name;
        EXPECT_EQ(StageSegments::shortText(c.segments), c.shortText) << c.name;
    }
}

TEST(StageSegments, StatesHaveTextsAndSegmentsHash)
{
    for (const char *word : {"done", "current", "running", "next", "todo", "off", "failed"})
        EXPECT_EQ(text(*segmentStateFromText(word)), word);
    EXPECT_EQ(segmentStateFromText("Done"), std::nullopt);
    const StageSegment segment{Stage::epic(EpicStage::phases), std::nullopt, 2, SegmentState::next, "Phase 3 of 3",
                               true};
    StageSegment asSubtask = segment;
    asSubtask.subtaskIndex = 2;
    asSubtask.phaseIndex.reset();
    const std::unordered_set<StageSegment> segments{segment, segment, asSubtask};
    EXPECT_EQ(segments.size(), 2u);
}

} // namespace
} // namespace quorl
