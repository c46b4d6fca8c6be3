#include "core/quorl_error.h"
#include "lifecycle/engine/agent_message.h"
#include "lifecycle/engine/conversation_targets.h"
#include "lifecycle/engine/engine_asking.h"
#include "lifecycle/engine/engine_subjects.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/record/record_identification.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/tools/conversation_tools.h"
#include "lifecycle/engine/tools/tool_result.h"
#include "record/queries/stage_completion.h"
#include "record/queries/work_queries.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/stage.h"
#include "record/uuid_text.h"
#include "record/vocabulary/text_trimming.h"

#include <QString>

#include <algorithm>

namespace quorl {

namespace {

// "Project Manager", "project manager" and "project_manager" are one key.
std::string addresseeKey(const std::string &to)
{
    std::string key = QString::fromStdString(to).toLower().toStdString();
    std::replace(key.begin(), key.end(), ' ', '_');
    return key;
}

std::string quotedTitle(const std::string &title)
{
    return "\u2018" + title + "\u2019";
}

struct Addressee {
    QUuid conversation;
    std::string label;
};

} // namespace

QCoro::Task<JSONValue> messageAgent(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                    ToolArguments arguments)
{
    const std::string tool = arguments.tool();
    const std::string to = trimmedOfWhitespaceAndLineBreaks(arguments.text("to"));
    const std::string text = arguments.text("text");
    const std::string key = addresseeKey(to);
    const EngineRecord store = engine->store();
    const RecordLookups lookups(store);
    const bool fromCoordinator = caller.role == ConversationRole::coordinator;

    Addressee addressee;
    if (key == "project_manager") {
        if (fromCoordinator)
            throw QuorlError(tool + ": an epic runs without the project manager. A change to a gate (a test to "
                                    "approve, split or retire, the release gate) or to a surface is asked with ask, "
                                    "route project_manager; everything else in your epic is yours.");
        const std::optional<QUuid> manager = co_await openProjectManager(store);
        if (!manager)
            throw QuorlError(tool + ": no project manager conversation is open.");
        addressee = {*manager, "the project manager"};
    } else if (key == "coordinator") {
        if (fromCoordinator)
            throw QuorlError(tool + ": you are the coordinator.");
        if (!arguments.has("epic"))
            throw QuorlError(tool + ": to the coordinator needs epic, the epic's id or title.");
        auto resolving = lookups.resolveID<Epic>(arguments.text("epic"), tool, arguments.name("epic"));
        const QUuid epicID = co_await std::move(resolving);
        auto requiring = lookups.require<Epic>(epicID);
        const Epic epic = co_await std::move(requiring);
        const std::optional<QUuid> coordinator = co_await epicCoordinator(store, epic);
        if (!coordinator)
            throw QuorlError(tool + ": " + quotedTitle(epic.title) + " has no coordinator conversation.");
        addressee = {*coordinator, quotedTitle(epic.title) + "'s coordinator"};
    } else {
        QUuid storyID;
        if (uuidFromText(to) || isIDPrefix(loweredIDText(to))) {
            auto resolving = lookups.resolveID<Item>(to, tool, "to", "story",
                                                     [](const Item &item) { return item.isStory(); });
            storyID = co_await std::move(resolving);
        } else {
            auto finding = recordID(engine, "story", to);
            storyID = co_await std::move(finding);
        }
        auto requiring = lookups.require<Item>(storyID);
        const Item story = co_await std::move(requiring);
        if (fromCoordinator) {
            // A coordinator whose own epic cannot be told is not held to it.
            const std::optional<QUuid> own = co_await workEpic(store, caller);
            if (own && story.epicID != own)
                throw QuorlError(tool + ": " + quotedTitle(story.title)
                                 + " is not in your epic; its own coordinator reaches it.");
        }
        auto reading = store->perform([storyID](StoreSession &session) {
            return completionsOf(session, StageSubject::story(storyID), false);
        });
        const std::vector<StageCompletion> completions = co_await std::move(reading);
        const Stage merged = Stage::story(StoryStage::merged);
        if (std::any_of(completions.begin(), completions.end(),
                        [&](const StageCompletion &completion) { return completion.stage == merged; }))
            throw QuorlError(tool + ": " + quotedTitle(story.title) + " is merged; its conversation has finished.");
        if (!story.developerConversationID)
            throw QuorlError(tool + ": " + quotedTitle(story.title)
                             + " has not started; Quorl starts it from the queue. What it must know belongs in its "
                               "story: re_plan.");
        addressee = {*story.developerConversationID, quotedTitle(story.title) + "'s developer"};
    }
    if (addressee.conversation == caller.id)
        throw QuorlError(tool + ": that is this conversation.");

    const auto nothingSent = [&] {
        return QuorlError(tool + ": Quorl no longer has " + addressee.label + "'s conversation, so nothing was sent.");
    };
    const std::optional<std::string> subject = co_await subjectTitle(engine, caller);
    std::string body = "From the " + LifecycleEngine::title(caller.role, false);
    if (subject)
        body += " on " + quotedTitle(*subject);
    body += ":\n\n" + text;
    const bool delivered
        = engine->deliver(AgentMessage::conversation(caller.id, caller.role, AgentMessageKind::message, body).text(),
                          addressee.conversation);
    if (!delivered)
        throw nothingSent();
    co_return ToolResult{{"delivered_to", ToolValue::id(addressee.conversation)},
                         {"note", ToolValue::text("Delivered to " + addressee.label
                                                  + " as its next turn; it wakes if it had stopped.")}};
}

} // namespace quorl
