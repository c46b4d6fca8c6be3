#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/conversation_opening.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/agent_message.h"
#include "lifecycle/engine/item_conversations.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/record/lifecycle_record_text.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "record/operations/answer_operations.h"
#include "record/operations/conversation_operations.h"
#include "record/operations/item_removal_operations.h"
#include "record/operations/note_operations.h"
#include "record/operations/planning_operations.h"
#include "record/project_store.h"
#include "record/queries/person_queries.h"
#include "record/queries/resolution_filter.h"
#include "record/queries/work_queries.h"
#include "record/sql_value.h"
#include "record/types/epic.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/vocabulary/quoted_name.h"
#include "record/vocabulary/text_trimming.h"

#include <algorithm>

namespace quorl {

LifecycleEngine::StepDone LifecycleEngine::droppedItem(QUuid item)
{
    return [item](StoreSession &session) {
        const std::optional<Item> found = session.fetch<Item>(item);
        return found && found->resolution == Resolution::wontDo;
    };
}

std::shared_ptr<LifecycleActing> LifecycleEngine::pageActions()
{
    const std::shared_ptr<EngineHooks> self = weak_from_this().lock();
    if (!self)
        return nullptr;
    return std::shared_ptr<LifecycleActing>(self, static_cast<LifecycleActing *>(this));
}

void LifecycleEngine::tellAsPerson(const std::optional<QUuid> &conversation, AgentMessageKind kind,
                                   const std::string &body)
{
    if (conversation)
        deliver(AgentMessage::person(kind, body).text(), *conversation);
}

QCoro::Task<void> LifecycleEngine::openPlannerWithBrief(ConversationAbout about, std::string recordText,
                                                        std::string instruction, std::string title,
                                                        std::optional<std::string> prototypes)
{
    auto preparing = plannerOpening(recordText + "\n\n## Now\n\n" + instruction, std::move(prototypes));
    ConversationOpening opening = co_await std::move(preparing);
    auto opening_ = open(ConversationRole::planner, about, m_project, std::move(opening), std::move(title));
    co_await std::move(opening_);
}

QCoro::Task<ConversationOpening> LifecycleEngine::plannerOpening(std::string record,
                                                                 std::optional<std::string> prototypes)
{
    auto reading = skillText(ConversationRole::planner);
    const std::optional<std::string> brief = co_await std::move(reading);
    if (!brief)
        throw QuorlError("The planner's brief could not be read.");
    ConversationOpening opening;
    opening.role = ConversationRole::planner;
    opening.skill = *brief;
    opening.record = std::move(record);
    opening.prototypes = std::move(prototypes);
    co_return opening;
}

QCoro::Task<std::optional<QUuid>> LifecycleEngine::openPlanner(QUuid item)
{
    auto listing = m_store->perform([item](StoreSession &session) { return conversationsAbout(session, item); });
    const std::vector<RoleConversation> conversations = co_await std::move(listing);
    const auto open = std::find_if(conversations.rbegin(), conversations.rend(), [](const RoleConversation &row) {
        return row.role == ConversationRole::planner && !row.closedAt;
    });
    if (open == conversations.rend())
        co_return std::nullopt;
    co_return open->id;
}

std::optional<QUuid> ItemConversations::plannedItem(const Conversation &record)
{
    if (record.role != ConversationRole::planner || !record.subject)
        return std::nullopt;
    if (record.subject->kind != "item" && record.subject->kind != "story")
        return std::nullopt;
    return uuidFromText(record.subject->id);
}

std::shared_ptr<ConversationRuntime> ItemConversations::runtime(AppModel *model, const QUuid &itemID)
{
    if (!model)
        return nullptr;
    std::shared_ptr<ConversationRuntime> newest;
    for (const auto &candidate : model->conversations()) {
        if (plannedItem(candidate->record()) != itemID)
            continue;
        if (!newest || candidate->record().created > newest->record().created)
            newest = candidate;
    }
    return newest;
}

std::map<QUuid, std::shared_ptr<ConversationRuntime>> ItemConversations::runtimes(AppModel *model)
{
    std::map<QUuid, std::shared_ptr<ConversationRuntime>> newest;
    if (!model)
        return newest;
    for (const auto &candidate : model->conversations()) {
        const std::optional<QUuid> item = plannedItem(candidate->record());
        if (!item)
            continue;
        std::shared_ptr<ConversationRuntime> &kept = newest[*item];
        if (!kept || candidate->record().created > kept->record().created)
            kept = candidate;
    }
    return newest;
}

QCoro::Task<void> LifecycleEngine::restOf(KeptKey key, std::string kept, std::vector<Rest> steps)
{
    for (std::size_t index = 0; index < steps.size(); ++index) {
        std::string why;
        try {
            // A copy runs, so that keeping the rest never touches the step
            // under way.
            const Rest step = steps[index];
            auto running = step();
            co_await std::move(running);
            continue;
        } catch (...) {
            why = errorDescription(std::current_exception());
        }
        m_kept[key] = KeptRest{kept, std::vector<Rest>(steps.begin() + std::ptrdiff_t(index), steps.end())};
        throw QuorlError(kept + "; the rest failed: " + why + " Do it again to finish.");
    }
    m_kept.erase(key);
}

QCoro::Task<bool> LifecycleEngine::resumed(KeptKey key, StepDone done)
{
    if (!m_kept.contains(key))
        co_return false;
    auto reading = m_store->perform([done](StoreSession &session) { return done(session); });
    const bool stillDone = co_await std::move(reading);
    const auto found = m_kept.find(key);
    if (found == m_kept.end())
        co_return false;
    if (!stillDone) {
        m_kept.erase(found);
        co_return false;
    }
    KeptRest rest = found->second;
    auto running = restOf(key, rest.kept, rest.steps);
    co_await std::move(running);
    m_stretches->reloadSoon();
    co_return true;
}

QCoro::Task<void> LifecycleEngine::resolve(QUuid item, ItemVerdict verdict, std::optional<std::string> note)
{
    if (!note)
        throw QuorlError(verdict == ItemVerdict::wontDo ? "Won't do needs its reason."
                                                        : "Dig deeper needs a note for the conversation.");
    const EngineRecord store = m_store;
    if (verdict == ItemVerdict::wontDo) {
        const KeptKey key{"resolve", item};
        auto resuming = resumed(key, droppedItem(item));
        const bool finished = co_await std::move(resuming);
        if (finished)
            co_return;
        const std::string reason = *note;
        auto resolving = store->perform([item, reason](StoreSession &session) {
            return quorl::resolve(session, item, Resolution::wontDo, reason, Party::person());
        });
        co_await std::move(resolving);
        auto dropping = restOf(key, "The item is dropped", {[this, item] { return dropped(item); }});
        co_await std::move(dropping);
        m_stretches->reloadSoon();
        co_return;
    }
    auto reading = lookups().require<Item>(item);
    const Item found = co_await std::move(reading);
    const std::string text = *note;
    if (found.resolution == Resolution::story) {
        auto unresolving = store->perform(
            [item, text](StoreSession &session) { return unresolve(session, item, text, Party::person()); });
        co_await std::move(unresolving);
    }
    auto noting = store->perform([item, text](StoreSession &session) {
        return quorl::note(session, NoteAboutKind::item, item, text, std::nullopt);
    });
    co_await std::move(noting);
    const auto planner = ItemConversations::runtime(model(), item);
    tellAsPerson(planner ? std::optional<QUuid>(planner->id()) : std::nullopt, AgentMessageKind::digDeeper,
                 "Dig deeper: " + text);
    m_stretches->reloadSoon();
}

QCoro::Task<void> LifecycleEngine::planSignedOff(QUuid item)
{
    auto reading = lookups().require<Item>(item);
    const Item found = co_await std::move(reading);
    const bool epic = found.outcome == ItemShape::epic;
    const std::string name = found.outcomeName.value_or(found.title);
    std::string instruction = "The person signed off the outcome for " + quotedName(found.title) + ": "
                              + (epic ? "an epic, " : "a story, ") + quotedName(name) + ". ";
    if (epic)
        instruction += "Write it with write_plan, cut into phases, with the stories the outcome named (refine them "
                       "as the plan needs). Then call submit_plan: it sends the epic's plan for the person's "
                       "sign-off and takes the item off Planning. You do not run the epic; it gets a coordinator "
                       "of its own when it is picked up.";
    else
        instruction += "Write it with write_story. Then call submit_plan: it takes the item off Planning.";
    auto finding = openPlanner(item);
    const std::optional<QUuid> planner = co_await std::move(finding);
    if (planner) {
        tellAsPerson(planner, AgentMessageKind::signedOff, instruction);
        co_return;
    }
    auto opening = openItemPlanner(found, std::move(instruction));
    co_await std::move(opening);
}

QCoro::Task<void> LifecycleEngine::signOff(QUuid item)
{
    auto signing = signingOff(item, KeptKey{"signOff", item}, "The sign-off is recorded");
    co_await std::move(signing);
}

QCoro::Task<void> LifecycleEngine::signingOff(QUuid item, KeptKey key, std::string kept)
{
    auto resuming = resumed(key, [item](StoreSession &session) {
        const std::optional<Item> found = session.fetch<Item>(item);
        return found && found->signedOffAt;
    });
    const bool finished = co_await std::move(resuming);
    if (finished)
        co_return;
    auto readme = requireReadmeForPlanner();
    co_await std::move(readme);
    auto signing = m_store->perform([item](StoreSession &session) { return quorl::signOff(session, item); });
    co_await std::move(signing);
    auto telling = restOf(key, kept, {[this, item] { return planSignedOff(item); }});
    co_await std::move(telling);
    m_stretches->reloadSoon();
}

QCoro::Task<void> LifecycleEngine::sendBack(QUuid item, std::string note)
{
    auto sending = m_store->perform([item, note](StoreSession &session) { return sendBackOutcome(session, item, note); });
    co_await std::move(sending);
    auto finding = openPlanner(item);
    const std::optional<QUuid> planner = co_await std::move(finding);
    tellAsPerson(planner, AgentMessageKind::sentBack,
                 "The person sent the proposed outcome back:\n\n" + note
                     + "\n\nIt is withdrawn and the item is back in Discussion. Take that in, settle anything it "
                       "opens, and propose the outcome again with propose_outcome.");
    m_stretches->reloadSoon();
}

std::string LifecycleEngine::plannerStart(const Item &item)
{
    if (item.sourceKind == ItemSourceKind::errors || item.sourceKind == ItemSourceKind::logs
        || item.sourceKind == ItemSourceKind::feedback)
        return "The person asked you to investigate. Read the evidence above first: find the cause, and whether "
               "other items are the same thing. Record what you establish with record_finding, then tell the "
               "person in a few lines what you found and what is open.";
    if (trimmedOfWhitespaceAndLineBreaks(item.body).empty())
        return "The description is blank: the person has given a title and nothing else. Do not guess what they "
               "mean from it. Ask them, in a line or two, to describe what they have in mind, then end your turn "
               "and wait for their reply.";
    return "The person started the discussion with the description above. Work it out with them: read what you "
           "need, record what you establish with record_finding, and ask what only they can settle with ask, one "
           "question each.";
}

QCoro::Task<void> LifecycleEngine::startPlanner(QUuid item)
{
    auto starting = startingPlanner(item, std::nullopt);
    const bool started = co_await std::move(starting);
    if (started)
        m_stretches->reloadSoon();
}

QCoro::Task<bool> LifecycleEngine::startingPlanner(QUuid item, std::optional<KeptKey> key)
{
    auto reading = lookups().require<Item>(item);
    const Item found = co_await std::move(reading);
    if (found.resolution)
        throw QuorlError(quotedName(found.title) + " has left Planning.");
    auto finding = openPlanner(item);
    const std::optional<QUuid> open = co_await std::move(finding);
    if (open)
        co_return false;
    auto listing = m_store->perform([item](StoreSession &session) { return inputsAbout(session, item, true); });
    const std::vector<Input> inputs = co_await std::move(listing);
    const auto investigate = std::find_if(inputs.begin(), inputs.end(),
                                          [](const Input &input) { return input.kind == InputKind::investigate; });
    if (investigate != inputs.end()) {
        const QUuid input = investigate->id;
        auto answering = m_store->perform([input](StoreSession &session) {
            return quorl::answer(session, input, InputVerdict::investigate, std::nullopt);
        });
        co_await std::move(answering);
    }
    const Rest opening = [this, found] { return openItemPlanner(found, plannerStart(found)); };
    if (key) {
        auto running = restOf(*key, "The verdict is recorded", {opening});
        co_await std::move(running);
    } else {
        auto running = opening();
        co_await std::move(running);
    }
    co_return true;
}

QCoro::Task<void> LifecycleEngine::openItemPlanner(Item item, std::string instruction)
{
    const LifecycleRecordText texts(m_store);
    auto recording = texts.item(item.id);
    std::string record = co_await std::move(recording);
    auto prototyping = texts.prototypes({item.id});
    std::optional<std::string> prototypes = co_await std::move(prototyping);
    auto opening = openPlannerWithBrief(ConversationAbout{ConversationAboutKind::item, item.id}, std::move(record),
                                        std::move(instruction), item.title, std::move(prototypes));
    co_await std::move(opening);
}

std::int64_t LifecycleEngine::nextRank(const std::vector<Item> &unresolved, ItemPriority priority)
{
    std::optional<std::int64_t> highest;
    for (const Item &item : unresolved)
        if (item.priority == priority && (!highest || item.rank > *highest))
            highest = item.rank;
    return highest ? Item::rankAfter(*highest) : 0;
}

QCoro::Task<JSONValue> LifecycleEngine::startPlanning(LifecycleCaller caller, ToolArguments arguments)
{
    (void)caller;
    const std::string title = trimmedOfWhitespaceAndLineBreaks(arguments.text("title"));
    const std::string body = arguments.optionalText("body").value_or("");
    const EngineRecord store = m_store;
    auto listing = store->perform([](StoreSession &session) { return items(session, ResolutionFilter::unresolved()); });
    const std::vector<Item> unresolved = co_await std::move(listing);
    Item item(title, body, ItemPriority::unsorted, nextRank(unresolved, ItemPriority::unsorted), ItemSourceKind::person,
              1, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
              std::nullopt, std::nullopt, std::nullopt, false, PrototypeWish::optional);
    auto inserting = store->insert(std::move(item));
    const Item inserted = co_await std::move(inserting);
    auto recording = LifecycleRecordText(store).item(inserted.id);
    std::string record = co_await std::move(recording);
    auto preparing = plannerOpening(std::move(record), std::nullopt);
    ConversationOpening opening = co_await std::move(preparing);
    auto opening_ = open(ConversationRole::planner, ConversationAbout{ConversationAboutKind::item, inserted.id},
                         m_project, std::move(opening), title);
    const std::shared_ptr<ConversationRuntime> planner = co_await std::move(opening_);
    co_return JSONValue::makeObject({{"item", storedUUID(inserted.id)},
                                     {"conversation", storedUUID(planner->id())},
                                     {"title", title}});
}

} // namespace quorl
