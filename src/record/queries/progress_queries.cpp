#include "record/queries/progress_queries.h"

#include "record/database/live_select.h"
#include "record/operations/stretch_operations.h"
#include "record/queries/history_queries.h"
#include "record/queries/person_queries.h"
#include "record/queries/proof_queries.h"
#include "record/queries/stage_segments.h"
#include "record/queries/work_queries.h"
#include "record/store_session.h"
#include "record/types/role_conversation.h"

#include <algorithm>
#include <set>
#include <type_traits>

namespace quorl {

namespace {

// Naming the kinds of subject lets SQLite look the subjects up in the
// small index of open stretches, which leads with the subject's kind;
// without it, it walks every stretch, closed ones too, of each subject.
// Each kind named is one more probe for every subject.
constexpr const char *anySubjectKind = "'conversation', 'story', 'epic', 'queue', 'release'";
// The kinds of a story's subjects: the story and its conversations.
constexpr const char *storySubjectKinds = "'conversation', 'story'";

std::vector<Stretch> openStretches(
    StoreSession &session, const char *subjectKinds, const std::string &kinds, const std::vector<QUuid> &subjects)
{
    auto [placeholders, values] = StoreSession::list(subjects);
    return selectLive<Stretch>(session,
        "subject_kind IN (" + std::string(subjectKinds) + ") AND ended_at IS NULL AND " + kinds + " AND subject_id IN ("
            + placeholders + ")",
        "created_at, id", std::move(values));
}

bool anyOpenStretch(StoreSession &session, const std::string &kinds, const std::vector<QUuid> &subjects)
{
    return !openStretches(session, anySubjectKind, kinds, subjects).empty();
}

// The open working, background and gate stretches of a story's subjects:
// whether an agent works on it and whether work runs in the background for
// it come from one look at these.
std::vector<Stretch> openWorkStretches(StoreSession &session, const std::vector<QUuid> &subjects)
{
    return openStretches(
        session, storySubjectKinds, "kind IN ('working', 'background_task', 'running_gate')", subjects);
}

// A story's progress from what was read of it, whether it was read alone
// or together with many others.
StoryProgress progressFrom(Item story, std::vector<StageCompletion> completions, std::vector<Subtask> subtasks,
    std::vector<Show> shows, std::vector<Input> inputs, std::optional<GateRun> gateRun,
    const std::vector<const Stretch *> &openStretches, std::vector<Event> warnings)
{
    bool working = false;
    bool background = false;
    for (const Stretch *stretch : openStretches) {
        working = working || stretch->kind == StretchKind::working;
        background = background || stretch->kind != StretchKind::working;
    }
    return StoryProgress(std::move(story), std::move(completions), std::move(subtasks), std::move(shows),
        std::move(inputs), std::move(gateRun), working, background, std::move(warnings));
}

// What storyProgressOf reads of one batch of distinct stories, grouped by
// story.
void readProgressBatch(StoreSession &session, const std::vector<QUuid> &stories,
    std::map<QUuid, std::vector<Event>> &warnings, std::map<QUuid, StoryProgress> &into)
{
    StoriesAndSubjects read = readStoriesAndSubjects(session, stories);
    std::map<QUuid, std::vector<StageCompletion>> completions
        = liveCompletionsOfEach(session, StageSubjectKind::story, stories);
    std::map<QUuid, std::vector<Subtask>> subtasks;
    {
        auto [placeholders, values] = StoreSession::list(stories);
        // In the order of the index of live subtasks, which SQLite then
        // need not sort.
        for (Subtask &subtask :
            selectLive<Subtask>(session, "story_id IN (" + placeholders + ")", "story_id, position", std::move(values)))
            subtasks[subtask.storyID].push_back(std::move(subtask));
    }
    std::map<QUuid, std::vector<Show>> shows = showsOfStories(session, stories);
    std::map<QUuid, GateRun> gateRuns = latestGateRunsOf(session, GateKind::story, stories);
    const std::vector<Stretch> stretches = openWorkStretches(session, read.subjects);
    std::map<QUuid, std::vector<Input>> inputs = openInputsOfEach(session, read, shows);
    std::map<QUuid, std::vector<const Stretch *>> stretchesOf;
    for (const Stretch &stretch : stretches)
        for (const QUuid &story : read.storiesOfSubject.at(stretch.subjectID))
            stretchesOf[story].push_back(&stretch);

    const auto take = [](auto &grouped, const QUuid &id) {
        using Value = typename std::remove_reference_t<decltype(grouped)>::mapped_type;
        const auto found = grouped.find(id);
        return found == grouped.end() ? Value{} : std::move(found->second);
    };
    for (const QUuid &id : stories) {
        std::optional<GateRun> gateRun;
        if (const auto found = gateRuns.find(id); found != gateRuns.end())
            gateRun = std::move(found->second);
        into.emplace(id,
            progressFrom(std::move(read.items.at(id)), take(completions, id), take(subtasks, id), take(shows, id),
                take(inputs, id), std::move(gateRun), take(stretchesOf, id), take(warnings, id)));
    }
}

void append(std::vector<SQLValue> &to, const std::vector<SQLValue> &values)
{
    to.insert(to.end(), values.begin(), values.end());
}

} // namespace

StoriesAndSubjects readStoriesAndSubjects(StoreSession &session, const std::vector<QUuid> &stories)
{
    StoriesAndSubjects read;
    read.items = liveByID<Item>(session, stories);
    for (const QUuid &id : stories)
        if (!read.items.contains(id))
            static_cast<void>(session.require<Item>(id)); // fails with the store's own error
    read.conversations = conversationsAboutEach(session, stories);
    for (const QUuid &id : stories) {
        const auto found = read.conversations.find(id);
        for (const QUuid &subject : storySubjects(read.items.at(id),
                 found == read.conversations.end() ? std::vector<RoleConversation>{} : found->second)) {
            std::vector<QUuid> &owners = read.storiesOfSubject[subject];
            if (owners.empty())
                read.subjects.push_back(subject);
            if (std::find(owners.begin(), owners.end(), id) == owners.end())
                owners.push_back(id);
        }
    }
    return read;
}

std::map<QUuid, std::vector<Input>> openInputsOfEach(
    StoreSession &session, const StoriesAndSubjects &read, const std::map<QUuid, std::vector<Show>> &shows)
{
    std::map<QUuid, QUuid> storyOfShow;
    for (const auto &[story, ofStory] : shows)
        for (const Show &show : ofStory)
            storyOfShow.emplace(show.id, story);
    std::map<QUuid, QUuid> askerOfQuestion;
    {
        const auto [placeholders, values] = StoreSession::list(read.subjects);
        for (const Row &row : session.database().query("SELECT id, conversation_id FROM questions WHERE "
                                                       "conversation_id IN ("
                     + placeholders + ") AND deleted_at IS NULL",
                 values, "questions"))
            askerOfQuestion.emplace(row.uuid("id"), row.uuid("conversation_id"));
    }
    std::map<QUuid, std::vector<Input>> inputs;
    // The shows and questions are read already: naming them spares the
    // statement finding them again for every story.
    std::vector<QUuid> about = read.subjects;
    for (const auto &[show, story] : storyOfShow)
        about.push_back(show);
    for (const auto &[question, asker] : askerOfQuestion)
        about.push_back(question);
    auto [aboutList, aboutValues] = StoreSession::list(about);
    for (Input &input : selectLive<Input>(session, "answered_at IS NULL AND about_id IN (" + aboutList + ")",
             "opened_at, rowid", std::move(aboutValues))) {
        std::vector<QUuid> owners;
        const auto addOwners = [&](const QUuid &subject) {
            if (const auto found = read.storiesOfSubject.find(subject); found != read.storiesOfSubject.end())
                for (const QUuid &story : found->second)
                    if (std::find(owners.begin(), owners.end(), story) == owners.end())
                        owners.push_back(story);
        };
        addOwners(input.aboutID);
        if (const auto show = storyOfShow.find(input.aboutID);
            show != storyOfShow.end() && std::find(owners.begin(), owners.end(), show->second) == owners.end())
            owners.push_back(show->second);
        if (const auto question = askerOfQuestion.find(input.aboutID); question != askerOfQuestion.end())
            addOwners(question->second);
        for (const QUuid &story : owners)
            inputs[story].push_back(input);
    }
    return inputs;
}

bool agentWorking(StoreSession &session, const std::vector<QUuid> &subjects)
{
    return anyOpenStretch(session, "kind = 'working'", subjects);
}

bool backgroundWork(StoreSession &session, const std::vector<QUuid> &subjects)
{
    return anyOpenStretch(session, "kind IN ('background_task', 'running_gate')", subjects);
}

std::vector<Input> openInputs(
    StoreSession &session, const std::vector<QUuid> &subjects, const std::vector<QUuid> &stories)
{
    // An empty story list would leave the statement an empty IN list, so an
    // id that matches nothing stands in for it.
    const auto [subjectList, subjectValues] = StoreSession::list(subjects);
    const auto [storyList, storyValues]
        = StoreSession::list(stories.empty() ? std::vector<QUuid>{QUuid::createUuid()} : stories);
    std::vector<SQLValue> values;
    append(values, subjectValues);
    append(values, storyValues);
    append(values, subjectValues);
    return selectLive<Input>(session,
        "answered_at IS NULL AND (\n    about_id IN (" + subjectList
            + ")\n    OR about_id IN (SELECT id FROM shows WHERE story_id IN (" + storyList
            + ") AND deleted_at IS NULL)\n    OR about_id IN (SELECT id FROM questions WHERE "
              "conversation_id IN ("
            + subjectList + ") AND deleted_at IS NULL))",
        "opened_at, rowid", std::move(values));
}

StoryProgress storyProgress(StoreSession &session, const QUuid &storyID)
{
    return storyProgress(session, storyID, latestWarnings(session, storyID));
}

StoryProgress storyProgress(StoreSession &session, const QUuid &storyID, std::vector<Event> warnings)
{
    Item story = session.require<Item>(storyID);
    const auto subjects = storySubjects(session, story);
    auto completions = completionsOf(session, StageSubject::story(storyID), false);
    auto subtasks = subtasksOfStory(session, storyID);
    auto shows = showsOfStory(session, storyID);
    auto inputs = openInputs(session, subjects, {storyID});
    auto gateRun = latestGateRun(session, GateKind::story, storyID);
    const std::vector<Stretch> stretches = openWorkStretches(session, subjects);
    std::vector<const Stretch *> open;
    for (const Stretch &stretch : stretches)
        open.push_back(&stretch);
    return progressFrom(std::move(story), std::move(completions), std::move(subtasks), std::move(shows),
        std::move(inputs), std::move(gateRun), open, std::move(warnings));
}

std::map<QUuid, StoryProgress> storyProgressOf(
    StoreSession &session, const std::vector<QUuid> &storyIDs, std::map<QUuid, std::vector<Event>> latestWarnings)
{
    // Bounded batches keep each statement well under SQLite's count of
    // parameters: the inputs' statement names every subject, show and
    // question of its batch.
    constexpr std::size_t perStatement = 200;
    const std::set<QUuid> unique(storyIDs.begin(), storyIDs.end());
    const std::vector<QUuid> stories(unique.begin(), unique.end());
    std::map<QUuid, StoryProgress> progresses;
    for (std::size_t first = 0; first < stories.size(); first += perStatement) {
        const std::vector<QUuid> part(stories.begin() + std::ptrdiff_t(first),
            stories.begin() + std::ptrdiff_t(std::min(stories.size(), first + perStatement)));
        readProgressBatch(session, part, latestWarnings, progresses);
    }
    return progresses;
}

EpicProgress epicProgress(StoreSession &session, const QUuid &epicID)
{
    Epic epic = session.require<Epic>(epicID);
    auto phases = phasesOfEpic(session, epicID);
    const auto stories = storiesOfEpic(session, epicID);
    std::vector<QUuid> working = epicSubjects(session, epic);
    std::vector<QUuid> storyIDs;
    for (const Item &story : stories) {
        const auto subjects = storySubjects(session, story);
        working.insert(working.end(), subjects.begin(), subjects.end());
        storyIDs.push_back(story.id);
    }
    std::map<QUuid, GateRun> phaseRuns;
    for (const Phase &phase : phases) {
        if (auto run = latestGateRun(session, GateKind::phase, phase.id))
            phaseRuns.emplace(phase.id, std::move(*run));
    }
    auto completions = completionsOf(session, StageSubject::epic(epicID), false);
    auto releaseRun = latestGateRun(session, GateKind::epic, epicID);
    auto inputs = openInputs(session, working, storyIDs);
    const bool agent = agentWorking(session, working);
    auto warnings = latestWarnings(session, epicID);
    return EpicProgress(std::move(epic), std::move(completions), std::move(phases), std::move(phaseRuns),
        std::move(releaseRun), std::move(inputs), agent, std::move(warnings));
}

std::vector<StageSegment> segmentsOfStory(StoreSession &session, const QUuid &storyID)
{
    return StageSegments::story(storyProgress(session, storyID));
}

std::vector<StageSegment> segmentsOfEpic(StoreSession &session, const QUuid &epicID)
{
    return StageSegments::epic(epicProgress(session, epicID));
}

} // namespace quorl
