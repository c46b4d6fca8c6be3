#include "record/queries/work_queries.h"

#include "core/quorl_error.h"
#include "record/queries/backlog_order.h"
#include "record/database/live_select.h"
#include "record/queries/read_order.h"
#include "record/row.h"
#include "record/database/sqlite_database.h"
#include "record/store_session.h"

#include <set>
#include <string>

namespace quorl {

std::vector<Item> storiesOfEpic(StoreSession &session, const QUuid &epicID)
{
    return selectLive<Item>(
        session, "epic_id = ?",
        "(SELECT position FROM phases WHERE phases.id = items.phase_id), plan_order, created_at, rowid",
        {sqlUUID(epicID)});
}

StoryOutline StoryOutline::of(const Item &item)
{
    return {item.id, item.title, item.resolution, item.developerConversationID, item.environmentID};
}

std::map<QUuid, std::vector<StoryOutline>> storyOutlinesOfEpics(StoreSession &session,
                                                                const std::vector<QUuid> &epicIDs)
{
    std::map<QUuid, std::vector<StoryOutline>> found;
    if (epicIDs.empty())
        return found;
    auto [placeholders, values] = StoreSession::list(epicIDs);
    values.insert(values.begin(), sql(Resolution::story));
    session.database().forEachRow(
        "SELECT epic_id, id, title, developer_conversation_id, environment_id FROM items WHERE deleted_at IS NULL AND "
        "resolution = ? AND epic_id IN (" + placeholders + ") ORDER BY "
        "(SELECT position FROM phases WHERE phases.id = items.phase_id), plan_order, created_at, rowid",
        values, "items", [&found](const Row &row) {
            found[row.uuidAt(0)].push_back(
                {row.uuidAt(1), row.textAt(2), Resolution::story, row.optionalUUIDAt(3), row.optionalUUIDAt(4)});
        });
    return found;
}

std::vector<Item> storiesOfPhase(StoreSession &session, const QUuid &phaseID)
{
    return selectLive<Item>(session, "phase_id = ?", "plan_order, created_at, rowid", {sqlUUID(phaseID)});
}

std::vector<Item> items(StoreSession &session, const ResolutionFilter &resolution, const std::optional<QUuid> &epicID)
{
    std::string condition = "1";
    std::vector<SQLValue> values;
    switch (resolution.filterCase()) {
    case ResolutionFilter::Case::any:
        break;
    case ResolutionFilter::Case::unresolved:
        condition += " AND resolution IS NULL";
        break;
    case ResolutionFilter::Case::resolved:
        condition += " AND resolution = ?";
        values.push_back(sql(resolution.resolution()));
        break;
    }
    if (epicID) {
        condition += " AND epic_id = ?";
        values.push_back(sqlUUID(*epicID));
    }
    return selectLiveInOrder<Item>(session, condition, backlogOrder, backlogKey, values);
}

std::vector<Epic> proposals(StoreSession &session)
{
    return selectLive<Epic>(session, "build_started_at IS NULL", "created_at, rowid");
}

std::vector<Epic> queuedEpics(StoreSession &session)
{
    return selectLive<Epic>(session, "build_started_at IS NOT NULL AND picked_up_at IS NULL",
                            "queue_order, build_started_at, rowid");
}

std::vector<Epic> epicsOfPlan(StoreSession &session, const QUuid &planItemID)
{
    return selectLive<Epic>(session, "item_id = ?", "created_at, rowid", {sqlUUID(planItemID)});
}

std::vector<Item> storiesOfPlan(StoreSession &session, const QUuid &planItemID)
{
    return selectLive<Item>(session,
                            "plan_item_id = ? AND (epic_id IS NULL OR epic_id NOT IN (SELECT id FROM epics WHERE "
                            "item_id = ?))",
                            "created_at, rowid", {sqlUUID(planItemID), sqlUUID(planItemID)});
}

std::vector<Phase> phasesOfEpic(StoreSession &session, const QUuid &epicID)
{
    return selectLive<Phase>(session, "epic_id = ?", "position", {sqlUUID(epicID)});
}

std::vector<Subtask> subtasksOfStory(StoreSession &session, const QUuid &storyID)
{
    return selectLive<Subtask>(session, "story_id = ?", "position", {sqlUUID(storyID)});
}

std::vector<Prototype> prototypesOfItem(StoreSession &session, const QUuid &itemID, bool includeBurnt)
{
    return selectLive<Prototype>(session, includeBurnt ? "item_id = ?" : "item_id = ? AND burnt_at IS NULL",
                                 "created_at, id", {sqlUUID(itemID)});
}

std::vector<ItemFinding> findingsOfItem(StoreSession &session, const QUuid &itemID)
{
    return selectLive<ItemFinding>(session, "item_id = ?", "created_at, rowid", {sqlUUID(itemID)});
}

std::vector<OutcomeStory> outcomeStoriesOf(StoreSession &session, const QUuid &itemID)
{
    return selectLive<OutcomeStory>(session, "item_id = ?", "position", {sqlUUID(itemID)});
}

std::vector<StageCompletion> completionsOf(StoreSession &session, const StageSubject &subject, bool includeVoided)
{
    return selectLive<StageCompletion>(session,
                                       includeVoided ? "subject_kind = ? AND subject_id = ?"
                                                     : "subject_kind = ? AND subject_id = ? AND voided_at IS NULL",
                                       "completed_at, created_at, rowid", {sql(subject.kind()), sqlUUID(subject.id())});
}

std::map<QUuid, std::vector<StageCompletion>> liveCompletionsOfEach(StoreSession &session, StageSubjectKind kind,
                                                                    const std::vector<QUuid> &subjectIDs)
{
    std::map<QUuid, std::vector<StageCompletion>> found;
    if (subjectIDs.empty())
        return found;
    auto [placeholders, values] = StoreSession::list(subjectIDs);
    values.insert(values.begin(), sql(kind));
    for (StageCompletion &completion :
         selectLive<StageCompletion>(session,
                                     "subject_kind = ? AND subject_id IN (" + placeholders + ") AND voided_at IS NULL",
                                     "completed_at, created_at, rowid", std::move(values)))
        found[completion.subjectID].push_back(std::move(completion));
    return found;
}

std::map<QUuid, std::vector<Stage>> liveStagesOfEach(StoreSession &session, StageSubjectKind kind,
                                                     const std::vector<QUuid> &subjectIDs)
{
    std::map<QUuid, std::vector<Stage>> found;
    if (subjectIDs.empty())
        return found;
    auto [placeholders, values] = StoreSession::list(subjectIDs);
    values.insert(values.begin(), sql(kind));
    session.database().forEachRow(
        "SELECT subject_id, stage FROM stage_completions WHERE deleted_at IS NULL AND subject_kind = ? AND "
        "subject_id IN (" + placeholders + ") AND voided_at IS NULL ORDER BY completed_at, created_at, rowid",
        values, "stage_completions", [&found, kind](const Row &row) {
            found[row.uuidAt(0)].push_back(Stage::parse(kind, row.textAt(1)));
        });
    return found;
}

std::set<QUuid> subjectsWithLiveStage(StoreSession &session, const Stage &stage, const std::vector<QUuid> &subjectIDs)
{
    std::set<QUuid> found;
    if (subjectIDs.empty())
        return found;
    auto [placeholders, values] = StoreSession::list(subjectIDs);
    values.insert(values.begin(), {sql(stage.subjectKind()), SQLValue(std::string(stage.rawValue()))});
    session.database().forEachRow(
        "SELECT subject_id FROM stage_completions WHERE deleted_at IS NULL AND subject_kind = ? AND stage = ? AND "
        "voided_at IS NULL AND subject_id IN (" + placeholders + ")",
        values, "stage_completions", [&found](const Row &row) { found.insert(row.uuidAt(0)); });
    return found;
}

std::vector<Environment> liveEnvironments(StoreSession &session)
{
    return selectLive<Environment>(session, "status <> 'removed'", "\"index\"");
}

std::int64_t lowestFreeEnvironmentIndex(StoreSession &session)
{
    std::set<std::int64_t> taken;
    for (const Environment &environment : liveEnvironments(session))
        taken.insert(environment.index);
    std::int64_t index = 1;
    while (taken.count(index))
        ++index;
    return index;
}

} // namespace quorl
