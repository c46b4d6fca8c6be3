#include "record/queries/progress_queries.h"

#include "record/queries/history_queries.h"
#include "record/database/live_select.h"
#include "record/queries/proof_queries.h"
#include "record/queries/stage_segments.h"
#include "record/store_session.h"
#include "record/operations/stretch_operations.h"
#include "record/queries/work_queries.h"

namespace quorl {

namespace {

bool anyOpenStretch(StoreSession &session, const std::string &kinds, const std::vector<QUuid> &subjects)
{
    auto [placeholders, values] = StoreSession::list(subjects);
    return !selectLive<Stretch>(session, kinds + " AND ended_at IS NULL AND subject_id IN (" + placeholders + ")",
                                "created_at, id", std::move(values))
                .empty();
}

// Whether an agent works on the subjects and whether work runs in the
// background for them, from one look at their open stretches: a page reads
// both of hundreds of stories.
std::pair<bool, bool> workingAndBackground(StoreSession &session, const std::vector<QUuid> &subjects)
{
    auto [placeholders, values] = StoreSession::list(subjects);
    bool working = false;
    bool background = false;
    for (const Stretch &stretch : selectLive<Stretch>(
             session,
             "kind IN ('working', 'background_task', 'running_gate') AND ended_at IS NULL AND subject_id IN ("
                 + placeholders + ")",
             "created_at, id", std::move(values))) {
        working = working || stretch.kind == StretchKind::working;
        background = background || stretch.kind != StretchKind::working;
    }
    return {working, background};
}

void append(std::vector<SQLValue> &to, const std::vector<SQLValue> &values)
{
    to.insert(to.end(), values.begin(), values.end());
}

} // namespace

bool agentWorking(StoreSession &session, const std::vector<QUuid> &subjects)
{
    return anyOpenStretch(session, "kind = 'working'", subjects);
}

bool backgroundWork(StoreSession &session, const std::vector<QUuid> &subjects)
{
    return anyOpenStretch(session, "kind IN ('background_task', 'running_gate')", subjects);
}

std::vector<Input> openInputs(StoreSession &session, const std::vector<QUuid> &subjects,
                              const std::vector<QUuid> &stories)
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
    const auto [working, background] = workingAndBackground(session, subjects);
    return StoryProgress(std::move(story), std::move(completions), std::move(subtasks), std::move(shows),
                         std::move(inputs), std::move(gateRun), working, background, std::move(warnings));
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
