#include "record/queries/stage_segments.h"

#include "record/queries/epic_progress.h"
#include "record/queries/live_pieces.h"
#include "record/queries/story_progress.h"

#include <algorithm>

namespace quorl {
namespace {

const char *const middleDot = " \u00B7 ";

bool isOpen(const Input &input)
{
    return !input.answeredAt && !input.deletedAt;
}

// What every bar derives from its progress before drawing a segment.
struct SegmentFacts {
    std::optional<Stage> current;
    std::vector<Stage> done;
    bool waitedOn = false;
    bool agentWorking = false;

    bool isDone(const Stage &stage) const { return std::find(done.begin(), done.end(), stage) != done.end(); }

    SegmentState turnState() const
    {
        if (waitedOn)
            return SegmentState::current;
        return agentWorking ? SegmentState::running : SegmentState::next;
    }

    SegmentState gateState(const std::optional<GateRun> &run) const
    {
        if (!run)
            return turnState();
        if (waitedOn)
            return SegmentState::current;
        if (run->result == GateResult::red)
            return SegmentState::failed;
        if (run->isRunning() || agentWorking)
            return SegmentState::running;
        return SegmentState::next;
    }
};

SegmentFacts factsOf(StageSubjectKind kind, const std::vector<StageCompletion> &completions, bool agentWorking)
{
    SegmentFacts facts;
    facts.current = Stage::current(kind, completions);
    facts.done.reserve(completions.size());
    for (const StageCompletion &completion : completions)
        if (completion.isLive())
            facts.done.push_back(completion.stage);
    facts.agentWorking = agentWorking;
    return facts;
}

// On a story, looks and directions count through the shows they are about;
// an answer counts only when it holds something up.
bool storyWaitsOnThePerson(const std::vector<Input> &inputs)
{
    return std::any_of(inputs.begin(), inputs.end(), [](const Input &input) {
        if (!isOpen(input))
            return false;
        switch (input.kind) {
        case InputKind::greenLight:
        case InputKind::investigate:
        case InputKind::signOff:
        case InputKind::housekeeping:
            return true;
        case InputKind::answer:
            return input.holdsUp.has_value();
        case InputKind::look:
        case InputKind::direction:
            return false;
        }
        return false;
    });
}

// A story has few open inputs, so a list found through beats a set's
// allocations, which every story of a load paid.
struct LookedAtShows {
    std::vector<QUuid> shows;

    bool count(const QUuid &show) const { return std::find(shows.begin(), shows.end(), show) != shows.end(); }
};

LookedAtShows lookedAtShows(const std::vector<Input> &inputs)
{
    LookedAtShows lookedAt;
    for (const Input &input : inputs)
        if (isOpen(input) && (input.kind == InputKind::look || input.kind == InputKind::direction))
            lookedAt.shows.push_back(input.aboutID);
    return lookedAt;
}

// The live show of the subtask (or, with none, of the whole story) shown
// last; of shows shown at one instant the later in the list wins.
const Show *latestShow(const std::vector<Show> &shows, const std::optional<QUuid> &subtaskID)
{
    const Show *latest = nullptr;
    for (const Show &show : shows) {
        if (show.deletedAt || show.subtaskID != subtaskID)
            continue;
        if (!latest || show.shownAt >= latest->shownAt)
            latest = &show;
    }
    return latest;
}

// Where the subject stands inside its expanded stage: the first piece not
// yet through, or the last when all are.
std::optional<std::size_t> focusOf(const std::vector<bool> &through)
{
    const auto first = std::find(through.begin(), through.end(), false);
    if (first == through.end())
        return through.size() - 1;
    return std::size_t(first - through.begin());
}

std::string ofCount(std::size_t index, std::size_t count)
{
    return std::to_string(index + 1) + " of " + std::to_string(count);
}

StageSegment plainSegment(const Stage &stage, SegmentState state, const SegmentFacts &facts)
{
    return {stage, std::nullopt, std::nullopt, state, stage.title(), facts.current == stage};
}

void appendSubtaskSegments(std::vector<StageSegment> &segments, const StoryProgress &progress, const SegmentFacts &facts,
                           const LookedAtShows &lookedAt)
{
    const Stage stage = Stage::story(StoryStage::subtasks);
    const auto subtasks = livePiecesInOrder(progress.subtasks);
    if (subtasks.empty()) {
        segments.push_back(plainSegment(stage, SegmentState::off, facts));
        return;
    }
    std::vector<const Show *> latest;
    latest.reserve(subtasks.size());
    std::vector<bool> approved;
    for (const Subtask *subtask : subtasks) {
        latest.push_back(latestShow(progress.shows, subtask->id));
        approved.push_back(latest.back() && latest.back()->verdict && signsOff(*latest.back()->verdict));
    }
    const auto focus = facts.current == stage ? focusOf(approved) : std::nullopt;
    for (std::size_t index = 0; index < subtasks.size(); ++index) {
        const bool atFocus = focus && *focus == index;
        SegmentState state = SegmentState::todo;
        if (approved[index])
            state = SegmentState::done;
        else if (latest[index] && lookedAt.count(latest[index]->id))
            state = SegmentState::current;
        else if (facts.isDone(stage))
            state = SegmentState::done;
        else if (atFocus)
            state = facts.turnState();
        const std::string label = atFocus ? stage.title() + middleDot + ofCount(index, subtasks.size()) : stage.title();
        segments.push_back({stage, std::int64_t(index), std::nullopt, state, label, atFocus});
    }
}

SegmentState buildState(const StoryProgress &progress, const SegmentFacts &facts, const LookedAtShows &lookedAt)
{
    const Show *show = latestShow(progress.shows, std::nullopt);
    if (!show)
        return facts.turnState();
    if (facts.waitedOn || lookedAt.count(show->id))
        return SegmentState::current;
    return facts.agentWorking ? SegmentState::running : SegmentState::next;
}

void appendPhaseSegments(std::vector<StageSegment> &segments, const EpicProgress &progress, const SegmentFacts &facts)
{
    const Stage stage = Stage::epic(EpicStage::phases);
    const auto phases = livePiecesInOrder(progress.phases);
    if (phases.empty()) {
        segments.push_back(plainSegment(stage, SegmentState::off, facts));
        return;
    }
    std::vector<const GateRun *> runs;
    std::vector<bool> passed;
    for (const Phase *phase : phases) {
        const auto found = progress.latestPhaseRuns.find(phase->id);
        runs.push_back(found == progress.latestPhaseRuns.end() ? nullptr : &found->second);
        passed.push_back(runs.back() && runs.back()->result == GateResult::green);
    }
    const auto focus = facts.current == stage ? focusOf(passed) : std::nullopt;
    for (std::size_t index = 0; index < phases.size(); ++index) {
        const bool atFocus = focus && *focus == index;
        SegmentState state = SegmentState::todo;
        if (passed[index] || facts.isDone(stage))
            state = SegmentState::done;
        else if (runs[index] && runs[index]->result == GateResult::red)
            state = SegmentState::failed;
        else if (runs[index] && runs[index]->isRunning())
            state = SegmentState::running;
        else if (atFocus)
            state = facts.turnState();
        const std::string label = atFocus ? "Phase " + ofCount(index, phases.size()) : stage.title();
        segments.push_back({stage, std::nullopt, std::int64_t(index), state, label, atFocus});
    }
}

// The segment the one-line texts fall back on when no segment is current:
// the first one still to go, else the last.
const StageSegment *fallback(const std::vector<StageSegment> &segments)
{
    for (const StageSegment &segment : segments)
        if (segment.state != SegmentState::done && segment.state != SegmentState::off)
            return &segment;
    return segments.empty() ? nullptr : &segments.back();
}

const StageSegment *firstCurrent(const std::vector<StageSegment> &segments)
{
    const auto found = std::find_if(segments.begin(), segments.end(),
                                    [](const StageSegment &segment) { return segment.isCurrent; });
    return found == segments.end() ? nullptr : &*found;
}

} // namespace

std::vector<StageSegment> StageSegments::story(const StoryProgress &progress)
{
    SegmentFacts facts = factsOf(StageSubjectKind::story, progress.completions, progress.agentWorking);
    facts.waitedOn = storyWaitsOnThePerson(progress.openInputs);
    const LookedAtShows lookedAt = lookedAtShows(progress.openInputs);
    // A segment a subtask, or one for none, and one for each later stage:
    // the bar is made for every story of the record.
    std::vector<StageSegment> segments;
    segments.reserve(std::max<std::size_t>(progress.subtasks.size(), 1) + 4);
    appendSubtaskSegments(segments, progress, facts, lookedAt);
    for (const StoryStage storyStage : {StoryStage::build, StoryStage::review, StoryStage::gate, StoryStage::merged}) {
        const Stage stage = Stage::story(storyStage);
        SegmentState state = SegmentState::todo;
        if (facts.isDone(stage))
            state = SegmentState::done;
        else if (facts.current == stage && storyStage == StoryStage::gate)
            state = facts.gateState(progress.latestGateRun);
        else if (facts.current == stage && storyStage == StoryStage::build)
            state = buildState(progress, facts, lookedAt);
        else if (facts.current == stage)
            state = facts.turnState();
        segments.push_back(plainSegment(stage, state, facts));
    }
    return segments;
}

std::vector<StageSegment> StageSegments::epic(const EpicProgress &progress)
{
    SegmentFacts facts = factsOf(StageSubjectKind::epic, progress.completions, progress.agentWorking);
    facts.waitedOn = std::any_of(progress.openInputs.begin(), progress.openInputs.end(), isOpen);
    std::vector<StageSegment> segments;
    for (const Stage &stage : Stage::all(StageSubjectKind::epic)) {
        if (stage == Stage::epic(EpicStage::phases)) {
            appendPhaseSegments(segments, progress, facts);
            continue;
        }
        SegmentState state = SegmentState::todo;
        if (facts.isDone(stage))
            state = SegmentState::done;
        else if (facts.current == stage && stage == Stage::epic(EpicStage::gate))
            state = facts.gateState(progress.latestReleaseRun);
        else if (facts.current == stage)
            state = facts.turnState();
        segments.push_back(plainSegment(stage, state, facts));
    }
    return segments;
}

std::string StageSegments::compressed(const std::vector<StageSegment> &segments)
{
    if (const StageSegment *current = firstCurrent(segments))
        return current->stage.title();
    if (const StageSegment *segment = fallback(segments))
        return segment->stage.title();
    return {};
}

std::string StageSegments::shortText(const std::vector<StageSegment> &segments)
{
    const StageSegment *current = firstCurrent(segments);
    if (!current) {
        const StageSegment *segment = fallback(segments);
        return segment ? segment->stage.title() : std::string();
    }
    std::vector<Stage> stages;
    for (const StageSegment &segment : segments)
        if (std::find(stages.begin(), stages.end(), segment.stage) == stages.end())
            stages.push_back(segment.stage);
    const auto place = std::size_t(std::find(stages.begin(), stages.end(), current->stage) - stages.begin());
    return current->stage.title() + middleDot + ofCount(place, stages.size());
}

} // namespace quorl
