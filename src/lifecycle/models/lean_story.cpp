#include "lifecycle/models/lean_story.h"

#include "conversations/show_place.h"
#include "core/conversations/conversation_role.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/snapshot/record_read_beside.h"
#include "lifecycle/models/input_kind_look.h"
#include "lifecycle/models/lifecycle_clock.h"
#include "record/database/live_select.h"
#include "record/operations/stretch_operations.h"
#include "record/project_store.h"
#include "record/queries/history_queries.h"
#include "record/queries/person_queries.h"
#include "record/queries/progress_queries.h"
#include "record/queries/proof_queries.h"
#include "record/queries/stage_completion.h"
#include "record/queries/stage_segments.h"
#include "record/queries/work_queries.h"
#include "record/setup/surface.h"
#include "record/types/show.h"
#include "record/vocabulary/stage_bar_text.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace quorl {

namespace {

constexpr const char *dot = " \u00b7 ";

bool namesWaitingInput(InputKind kind)
{
    return kind == InputKind::look || kind == InputKind::direction || kind == InputKind::answer
        || kind == InputKind::investigate;
}

// Where the input waits: the surface's name, then its address on the web
// or the show's address, when there is one.
std::optional<std::string> placeOf(StoreSession &session, const Input &input)
{
    if (!input.surfaceID)
        return std::nullopt;
    const std::optional<Surface> surface = session.fetch<Surface>(*input.surfaceID);
    if (!surface)
        return std::nullopt;
    std::optional<std::string> address;
    if (input.kind == InputKind::look || input.kind == InputKind::direction) {
        if (const std::optional<Show> show = session.fetch<Show>(input.aboutID))
            address = show->address;
    }
    const ShowPlace place(*surface, address, std::nullopt);
    std::string text = surface->name;
    if (const std::optional<QUrl> url = place.url())
        text += dot + url->toString().toStdString();
    else if (place.address)
        text += dot + *place.address;
    return text;
}

std::string helpOf(StoreSession &session, const Input &input)
{
    std::string help = "Waiting for your " + chipTitle(input.kind).toLower().toStdString();
    if (const std::optional<std::string> place = placeOf(session, input))
        help += " on " + *place;
    return help;
}

void fillPlanningRow(const std::vector<RoleConversation> &conversations, const StoryProgress &progress, bool waiting,
    Date now, LeanStory &row)
{
    const RoleConversation *latest = conversations.empty() ? nullptr : &conversations.back();
    const std::string label = latest ? std::string(title(latest->role)) : "Planning";
    const SegmentState state = waiting ? SegmentState::current
        : progress.agentWorking        ? SegmentState::running
                                       : SegmentState::next;
    const Date start = latest ? latest->openedAt : progress.story.createdAt;
    row.time = LifecycleClock::span(LifecycleClock::seconds(start, now), false);
    row.timeHelp = "In " + label + " for " + row.time;
    row.bar = LeanStory::Label{label, state};
}

void storyRow(const StoryProgress &progress, Date now, LeanStory &row)
{
    std::vector<StageSegment> segments = StageSegments::story(progress);
    const std::optional<Stage> stage = Stage::current(StageSubjectKind::story, progress.completions);
    Date start = progress.story.createdAt;
    bool precise = false;
    if (stage == Stage::story(StoryStage::gate) && progress.latestGateRun && progress.latestGateRun->isRunning()) {
        start = progress.latestGateRun->startedAt;
        precise = true;
    } else {
        std::optional<Date> latest;
        for (const StageCompletion &completion : progress.completions)
            if (!completion.voidedAt && !completion.deletedAt && (!latest || completion.completedAt > *latest))
                latest = completion.completedAt;
        start = latest.value_or(progress.story.resolvedAt.value_or(progress.story.createdAt));
    }
    row.time = LifecycleClock::span(LifecycleClock::seconds(start, now), precise);
    const std::optional<std::size_t> shownStage = StageBarText::nowIndex(segments);
    const std::string stageName = shownStage ? StageBarText::name(segments[*shownStage]) : std::string();
    row.timeHelp = "In " + stageName + " for " + row.time;
    row.bar = std::move(segments);
    row.isStory = true;
    row.epicID = progress.story.epicID;
    for (const Event &warning : progress.latestWarnings)
        if (warning.detail)
            row.warnings.push_back(*warning.detail);
}

} // namespace

namespace {

// `conversations` are those about the subject, read only for an item still
// being planned.
LeanStory leanRowOf(StoreSession &session, const StoryProgress &progress,
    const std::vector<RoleConversation> &conversations, const std::optional<QUuid> &id,
    const LeanStories::InputChoice &input, Date now)
{
    std::optional<Input> waiting;
    if (input) {
        waiting = *input;
    } else {
        std::vector<Input> open = progress.openInputs;
        std::stable_sort(
            open.begin(), open.end(), [](const Input &a, const Input &b) { return a.openedAt < b.openedAt; });
        const auto first = std::find_if(
            open.begin(), open.end(), [](const Input &candidate) { return namesWaitingInput(candidate.kind); });
        if (first != open.end())
            waiting = *first;
    }
    LeanStory row;
    row.id = id.value_or(progress.story.id);
    row.subject = progress.story.id;
    row.title = progress.story.title;
    if (waiting) {
        row.input = waiting->kind;
        row.inputHelp = helpOf(session, *waiting);
    }
    if (progress.story.isStory())
        storyRow(progress, now, row);
    else
        fillPlanningRow(conversations, progress, waiting.has_value(), now, row);
    return row;
}

} // namespace

LeanStory LeanStories::read(
    StoreSession &session, const QUuid &subject, const std::optional<QUuid> &id, const InputChoice &input, Date now)
{
    const StoryProgress progress = storyProgress(session, subject);
    const std::vector<RoleConversation> conversations
        = progress.story.isStory() ? std::vector<RoleConversation>{} : conversationsAbout(session, subject);
    return leanRowOf(session, progress, conversations, id, input, now);
}

namespace {

// What a row is drawn from: the subject's progress and, for an item still
// being planned, the conversations about it.
struct SubjectRead {
    StoryProgress progress;
    std::vector<RoleConversation> conversations;
};
using PartReader = std::function<std::map<QUuid, SubjectRead>(StoreSession &, const std::vector<QUuid> &)>;

// Each subject once, in the order first asked, and each few hundred of
// them a part read together by `readPart`; the rows in the order asked.
std::vector<LeanStory> readInParts(StoreSession &session, const std::vector<LeanStories::Wanted> &wanted, Date now,
    RecordReadBeside *beside, const PartReader &readPart)
{
    constexpr std::size_t perPart = 200;
    std::vector<QUuid> subjects;
    std::map<QUuid, std::size_t> partOf;
    for (const LeanStories::Wanted &row : wanted)
        if (partOf.emplace(row.subject, subjects.size() / perPart).second)
            subjects.push_back(row.subject);
    const std::size_t parts = (subjects.size() + perPart - 1) / perPart;
    std::vector<std::vector<std::size_t>> rowsOfPart(parts);
    for (std::size_t index = 0; index < wanted.size(); ++index)
        rowsOfPart[partOf.at(wanted[index].subject)].push_back(index);

    std::vector<std::optional<LeanStory>> read(wanted.size());
    const auto readRows = [&](StoreSession &reading, std::size_t part) {
        const auto first = subjects.begin() + std::ptrdiff_t(part * perPart);
        const std::vector<QUuid> some(
            first, first + std::ptrdiff_t(std::min(perPart, subjects.size() - part * perPart)));
        const std::map<QUuid, SubjectRead> reads = readPart(reading, some);
        for (const std::size_t index : rowsOfPart[part]) {
            const LeanStories::Wanted &row = wanted[index];
            const SubjectRead &subject = reads.at(row.subject);
            read[index] = leanRowOf(reading, subject.progress, subject.conversations, row.id, row.input, now);
        }
    };
    RecordReadBeside::readParts(session, beside, parts, readRows);
    std::vector<LeanStory> rows;
    rows.reserve(wanted.size());
    for (std::optional<LeanStory> &row : read)
        rows.push_back(std::move(*row));
    return rows;
}

std::map<QUuid, SubjectRead> readWhole(StoreSession &reading, const std::vector<QUuid> &some)
{
    std::map<QUuid, StoryProgress> progresses = storyProgressOf(reading, some, latestWarningsOf(reading, some));
    std::vector<QUuid> planning;
    for (const auto &[subject, progress] : progresses)
        if (!progress.story.isStory())
            planning.push_back(subject);
    std::map<QUuid, std::vector<RoleConversation>> conversations = conversationsAboutEach(reading, planning);
    std::map<QUuid, SubjectRead> reads;
    for (auto &[subject, progress] : progresses) {
        const auto found = conversations.find(subject);
        reads.emplace(subject,
            SubjectRead{std::move(progress),
                found == conversations.end() ? std::vector<RoleConversation>{} : std::move(found->second)});
    }
    return reads;
}

template <typename Value> Value taken(std::map<QUuid, Value> &grouped, const QUuid &id)
{
    const auto found = grouped.find(id);
    return found == grouped.end() ? Value{} : std::move(found->second);
}

// What a row that names its input is drawn from, read with fewer and
// narrower statements than a whole progress: no background work, which no
// row shows; the working stretches alone; and every subtask once, the live
// ones for the bar and all of them for whose warnings count.
std::map<QUuid, SubjectRead> readForNamedInputs(StoreSession &reading, const std::vector<QUuid> &stories)
{
    StoriesAndSubjects read = readStoriesAndSubjects(reading, stories);
    const auto [storyList, storyValues] = StoreSession::list(stories);
    std::map<QUuid, std::vector<Subtask>> subtasks;
    // Whose warnings an event's subject counts for: the story's, its
    // subtasks' and its deleted subtasks'.
    std::map<QUuid, QUuid> ownerOfWarned;
    for (const QUuid &id : stories)
        ownerOfWarned.emplace(id, id);
    for (Subtask &subtask :
        reading.select<Subtask>("SELECT * FROM subtasks WHERE story_id IN (" + storyList + ")", storyValues)) {
        ownerOfWarned.emplace(subtask.id, subtask.storyID);
        if (!subtask.deletedAt)
            subtasks[subtask.storyID].push_back(std::move(subtask));
    }
    std::map<QUuid, std::vector<StageCompletion>> completions
        = liveCompletionsOfEach(reading, StageSubjectKind::story, stories);
    std::map<QUuid, std::vector<Show>> shows = showsOfStories(reading, stories);
    std::map<QUuid, GateRun> gateRuns = latestGateRunsOf(reading, GateKind::story, stories);
    const auto [subjectList, subjectValues] = StoreSession::list(read.subjects);
    std::set<QUuid> working;
    for (const Stretch &stretch : selectLive<Stretch>(reading,
             "subject_kind IN ('conversation', 'story') AND ended_at IS NULL "
             "AND kind = 'working' AND subject_id IN ("
                 + subjectList + ")",
             "created_at, id", subjectValues))
        for (const QUuid &story : read.storiesOfSubject.at(stretch.subjectID))
            working.insert(story);

    std::map<QUuid, std::vector<Input>> inputs = openInputsOfEach(reading, read, shows);

    std::vector<QUuid> warned;
    warned.reserve(ownerOfWarned.size());
    for (const auto &[subject, owner] : ownerOfWarned)
        warned.push_back(subject);
    const auto [warnedList, warnedValues] = StoreSession::list(warned);
    std::map<QUuid, std::vector<Event>> histories;
    for (Event &event : selectLive<Event>(
             reading, "kind = 'warning' AND subject_id IN (" + warnedList + ")", "at, created_at, rowid", warnedValues))
        histories[ownerOfWarned.at(event.subjectID)].push_back(std::move(event));

    std::map<QUuid, SubjectRead> reads;
    for (const QUuid &id : stories) {
        std::optional<GateRun> gateRun;
        if (const auto found = gateRuns.find(id); found != gateRuns.end())
            gateRun = std::move(found->second);
        StoryProgress progress(std::move(read.items.at(id)), taken(completions, id), taken(subtasks, id),
            taken(shows, id), taken(inputs, id), std::move(gateRun), working.contains(id), false,
            latestWarnings(taken(histories, id)));
        std::vector<RoleConversation> about
            = progress.story.isStory() ? std::vector<RoleConversation>{} : taken(read.conversations, id);
        reads.emplace(id, SubjectRead{std::move(progress), std::move(about)});
    }
    return reads;
}

} // namespace

std::vector<LeanStory> LeanStories::readAll(
    StoreSession &session, const std::vector<Wanted> &wanted, Date now, RecordReadBeside *beside)
{
    return readInParts(session, wanted, now, beside, readWhole);
}

std::vector<LeanStory> LeanStories::readNamed(
    StoreSession &session, const std::vector<Wanted> &wanted, Date now, RecordReadBeside *beside)
{
    return readInParts(session, wanted, now, beside, readForNamedInputs);
}

QCoro::Task<LeanStory> LeanStories::make(
    QUuid subject, std::optional<QUuid> id, InputChoice input, std::shared_ptr<ProjectStore> store, Date now)
{
    auto pending = store->perform(
        [subject, id, input, now](StoreSession &session) { return read(session, subject, id, input, now); });
    co_return co_await std::move(pending);
}

} // namespace quorl
