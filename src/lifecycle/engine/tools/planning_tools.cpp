#include "lifecycle/engine/tools/planning_tools.h"

#include "app/app_log.h"
#include "app/model/app_model.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/engine_subjects.h"
#include "lifecycle/engine/environments/prototype_roots.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "lifecycle/engine/tools/tool_result.h"
#include "record/operations/note_operations.h"
#include "record/operations/planning_operations.h"
#include "record/operations/prototype_operations.h"
#include "record/project_store.h"
#include "record/queries/work_queries.h"
#include "record/setup/surface.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/item_finding.h"
#include "record/types/outcome_story.h"
#include "record/types/prototype.h"

namespace quorl {

namespace fs = std::filesystem;

QCoro::Task<JSONValue> deferToItem(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                   ToolArguments arguments)
{
    const EngineRecord store = engine->store();
    QUuid source;
    const std::optional<ConversationAbout> about = caller.about;
    if (about && (about->kind == ConversationAboutKind::item || about->kind == ConversationAboutKind::story)) {
        source = about->id;
    } else if (about && about->kind == ConversationAboutKind::epic) {
        auto requiring = engine->lookups().require<Epic>(about->id);
        const Epic epic = co_await std::move(requiring);
        if (!epic.itemID)
            throw QuorlError("defer_to_item records where the work came from, and this epic has no originating "
                             "item.");
        source = *epic.itemID;
    } else {
        throw QuorlError("defer_to_item defers work found in an item, story or epic, and this conversation is "
                         "about none.");
    }
    const std::string title = arguments.text("title");
    const std::string body = arguments.text("body");
    const QUuid by = caller.id;
    auto deferring = store->perform([source, title, body, by](StoreSession &session) {
        return quorl::deferToItem(session, source, title, body, by);
    });
    const Item item = co_await std::move(deferring);
    co_return ToolResult({{"item", ToolValue::id(item.id)}});
}

QCoro::Task<JSONValue> recordFinding(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                     ToolArguments arguments)
{
    const QUuid item = itemID(caller, "record_finding");
    const std::string text = arguments.text("text");
    const QUuid by = caller.id;
    auto recording = engine->store()->perform(
        [item, text, by](StoreSession &session) { return quorl::recordFinding(session, item, text, by); });
    const ItemFinding finding = co_await std::move(recording);
    engine->stretches().reloadSoon();
    co_return ToolResult({{"finding", ToolValue::id(finding.id)}, {"item", ToolValue::id(item)}});
}

QCoro::Task<JSONValue> proposeOutcome(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                      ToolArguments arguments)
{
    const QUuid itemID = quorl::itemID(caller, "propose_outcome");
    const ItemShape shape = arguments.choice<ItemShape>("becomes");
    const std::string name = arguments.text("name");
    const std::vector<std::string> stories = arguments.optionalTexts("stories").value_or(std::vector<std::string>{});
    const QUuid by = caller.id;
    const EngineRecord store = engine->store();
    auto proposing = store->perform([itemID, shape, name, stories, by](StoreSession &session) {
        return quorl::proposeOutcome(session, itemID, shape, name, stories, by);
    });
    const Item item = co_await std::move(proposing);
    engine->stretches().reloadSoon();
    const std::string outcome = item.outcomeName.value_or(std::string());
    std::string phrase = "a story, \u2018" + outcome + "\u2019";
    if (shape == ItemShape::epic) {
        // The proposal holds exactly the given stories; when reading them
        // back fails, the call still answers what was written, for an error
        // here would send the agent into retries the record refuses.
        std::size_t count = stories.size();
        try {
            auto reading = store->perform([itemID](StoreSession &session) { return outcomeStoriesOf(session, itemID); });
            count = (co_await std::move(reading)).size();
        } catch (...) {
            const std::string why = errorDescription(std::current_exception());
            if (engine->model() && engine->model()->sharedLog())
                engine->model()->sharedLog()->record("propose_outcome could not read back the stories of "
                                                         + itemID.toString(QUuid::WithoutBraces).toStdString() + ": "
                                                         + why,
                                                     LogCategory::engine);
        }
        phrase = "an epic, \u2018" + outcome + "\u2019, of " + std::to_string(count) + " stories";
    }
    co_return ToolResult({{"item", ToolValue::id(itemID)},
                          {"waiting", ToolValue::flag(true)},
                          {"note", ToolValue::text("Proposed: " + phrase
                                                   + ". It is in the item's Outcome section and on Needs you: the "
                                                     "person signs it off, or sends it back with a note, which you "
                                                     "hear here. Tell them in a line what it becomes, and stop.")}});
}

QCoro::Task<JSONValue> recordPrototype(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                       ToolArguments arguments)
{
    const QUuid item = itemID(caller, "record_prototype");
    const EngineRecord store = engine->store();
    auto finding = surface(engine, arguments.text("surface"));
    const Surface shownOn = co_await std::move(finding);
    const PrototypeMode mode = arguments.choice<PrototypeMode>("mode");
    const std::string path = arguments.text("path");
    const std::string settled = arguments.text("settled");
    const QUuid by = caller.id;
    const QUuid surfaceID = shownOn.id;
    if (mode == PrototypeMode::scratch) {
        // The scratch folder is checked against the engine's project and
        // state folder, which went with the engine if the record closed
        // while the surface was looked up.
        const fs::path project = engine->project();
        std::optional<fs::path> stateDirectory;
        if (AppModel *model = engine->model())
            stateDirectory = model->stateDirectory();
        auto checking = runInBackground(
            [path, project, stateDirectory] { requireScratchFolder(path, project, stateDirectory); });
        co_await std::move(checking);
    }
    auto recording = store->perform([item, mode, path, surfaceID, settled, by](StoreSession &session) {
        return quorl::recordPrototype(session, item, mode, path, surfaceID, settled, by);
    });
    const Prototype prototype = co_await std::move(recording);
    co_return ToolResult({{"prototype", ToolValue::id(prototype.id)}, {"item", ToolValue::id(item)}});
}

} // namespace quorl
