#include "lifecycle/engine/tools/merge_tools.h"

#include "app/app_log.h"
#include "app/model/app_model.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/agent_message.h"
#include "lifecycle/engine/engine_subjects.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/queue/merge_outcome.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "lifecycle/engine/tools/tool_result.h"
#include "record/operations/conversation_operations.h"
#include "record/operations/item_removal_operations.h"
#include "record/operations/stage_completion_operations.h"
#include "record/project_store.h"
#include "record/queries/history_queries.h"
#include "record/queries/person_queries.h"
#include "record/sql_value.h"
#include "record/types/item.h"
#include "record/types/role_conversation.h"

#include <QString>
#include <QStringList>

#include <algorithm>

namespace quorl {
namespace {

QCoro::Task<QUuid> storyNamed(const RecordLookups &records, const ToolArguments &arguments)
{
    auto resolving = records.resolveID<Item>(arguments.text("story"), arguments.tool(), arguments.name("story"),
                                             "story", [](const Item &item) { return item.isStory(); });
    co_return co_await std::move(resolving);
}

// A story a re-plan took out of the epic is still the coordinator's: the
// plan it replaced names it by its own heading or by its id. A title met
// anywhere else in that plan ("Login" inside "Login page") proves nothing.
bool namedInPlan(const std::string &plan, const Item &story)
{
    if (plan.find(storedUUID(story.id)) != std::string::npos)
        return true;
    const QString heading = QString::fromStdString("### " + story.title).trimmed();
    const QStringList lines = QString::fromStdString(plan).split(QLatin1Char('\n'));
    return std::any_of(lines.begin(), lines.end(), [&](const QString &line) { return line.trimmed() == heading; });
}

} // namespace

// The merge stands once `merge` returns: a stage that cannot be read
// afterwards is logged and left out of the answer, so the agent does not
// retry into "already merged".
QCoro::Task<JSONValue> mergeTool(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                 ToolArguments arguments)
{
    const std::string tool = arguments.tool();
    const EngineRecord store = engine->store();
    const RecordLookups records = engine->lookups();
    auto resolving = storyNamed(records, arguments);
    const QUuid storyID = co_await std::move(resolving);
    if (caller.about && caller.about->id != storyID)
        throw QuorlError("A developer merges its own story; " + storedUUID(storyID) + " is another\u2019s.");
    auto merging = engine->merge(storyID, Party::conversation(caller.id));
    const MergeOutcome outcome = co_await std::move(merging);

    std::optional<ToolValue> stage;
    std::exception_ptr failure;
    try {
        auto staging = store->perform(
            [storyID](StoreSession &session) { return currentStage(session, StageSubject::story(storyID)); });
        const std::optional<Stage> current = co_await std::move(staging);
        stage = ToolValue::text(stageWordOrDone(current));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        if (AppModel *model = engine->model())
            if (const auto log = model->sharedLog())
                log->record(tool + " merged the story, but reading its stage afterwards failed: "
                                + errorDescription(failure),
                            LogCategory::engine);
    std::optional<ToolValue> warnings;
    if (!outcome.warnings.empty()) {
        ToolValue::List texts;
        for (const std::string &warning : outcome.warnings)
            texts.push_back(ToolValue::text(warning));
        warnings = ToolValue::list(std::move(texts));
    }
    co_return ToolResult({{"story", ToolValue::id(storyID)},
                          {"into", ToolValue::text(outcome.into)},
                          {"commit", ToolValue::text(outcome.commit)},
                          {"stage", stage},
                          {"warnings", warnings}});
}

QCoro::Task<JSONValue> dropStory(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                 ToolArguments arguments)
{
    const std::string tool = arguments.tool();
    const EngineRecord store = engine->store();
    const RecordLookups records = engine->lookups();
    auto naming = epicID(engine, caller, tool);
    const QUuid epic = co_await std::move(naming);
    auto resolving = storyNamed(records, arguments);
    const QUuid storyID = co_await std::move(resolving);
    auto requiring = records.require<Item>(storyID);
    const Item story = co_await std::move(requiring);
    const std::string reason = arguments.text("reason");
    if (story.epicID != epic) {
        bool belongs = false;
        if (!story.epicID) {
            auto reading = store->perform([epic](StoreSession &session) { return eventsFor(session, epic); });
            const std::vector<Event> events = co_await std::move(reading);
            belongs = std::any_of(events.begin(), events.end(), [&](const Event &event) {
                return event.kind == EventKind::rePlan && event.previousPlan && namedInPlan(*event.previousPlan, story);
            });
        }
        if (!belongs)
            throw QuorlError("drop_story: \u2018" + story.title + "\u2019 is not a story of your epic.");
    }

    auto listing = store->perform([storyID](StoreSession &session) { return conversationsAbout(session, storyID); });
    std::vector<RoleConversation> developers = co_await std::move(listing);
    std::erase_if(developers, [](const RoleConversation &row) {
        return row.role != ConversationRole::developer || row.closedAt;
    });
    auto dropping = store->perform([storyID, reason, by = caller.id](StoreSession &session) {
        return quorl::dropStory(session, storyID, reason, Party::conversation(by));
    });
    co_await std::move(dropping);

    const std::string body = "\u2018" + story.title + "\u2019 was dropped: " + reason
                             + "\n\nStop here. Do not merge, show or ask anything more; Quorl is closing the story's "
                               "environment.";
    for (const RoleConversation &developer : developers) {
        engine->deliver(AgentMessage::dropped(body).text(), developer.id);
        auto closing = store->perform(
            [id = developer.id](StoreSession &session) { return closeConversation(session, id); });
        co_await std::move(closing);
    }
    auto closingEnvironments = engine->dropped(storyID);
    co_await std::move(closingEnvironments);
    if (engine->hasStretches())
        engine->stretches().reloadSoon();
    co_return ToolResult({{"story", ToolValue::id(storyID)},
                          {"dropped", ToolValue::flag(true)},
                          {"note", ToolValue::text("Its environment is closed, its branch kept, its developer told, "
                                                   "and nothing of it waits on the person.")}});
}

} // namespace quorl
