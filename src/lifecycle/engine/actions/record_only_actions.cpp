#include "lifecycle/engine/actions/record_only_actions.h"

#include "core/quorl_error.h"
#include "record/operations/answer_operations.h"
#include "record/types/epic.h"
#include "record/operations/epic_composition_operations.h"
#include "record/types/item.h"
#include "record/operations/item_removal_operations.h"
#include "record/operations/plan_operations.h"
#include "record/operations/plan_submission_operations.h"
#include "record/operations/planning_operations.h"
#include "record/project_store.h"
#include "record/operations/question_operations.h"

namespace quorl {

namespace {

// Runs one store operation on the store's executor and drops what it
// returns.
template<typename F>
QCoro::Task<void> write(std::shared_ptr<ProjectStore> store, F body)
{
    auto job = store->perform(std::move(body));
    co_await std::move(job);
}

[[noreturn]] void refuseOnSample(const char *sentence)
{
    throw QuorlError(sentence);
}

constexpr const char *opensNoConversations = "The sample record opens no conversations.";
constexpr const char *runsNoGates = "The sample record runs no gates.";

} // namespace

RecordOnlyActions::RecordOnlyActions(std::shared_ptr<ProjectStore> store) : m_store(std::move(store)) {}

QCoro::Task<void> RecordOnlyActions::answer(QUuid input, InputVerdict verdict, std::optional<std::string> note)
{
    auto job = write(m_store, [=](StoreSession &session) { return quorl::answer(session, input, verdict, note); });
    co_await std::move(job);
}

QCoro::Task<QUuid> RecordOnlyActions::composeEpic(std::string title, std::vector<QUuid> stories)
{
    auto job = m_store->perform([=](StoreSession &session) { return quorl::composeEpic(session, title, stories); });
    const Epic epic = co_await std::move(job);
    co_return epic.id;
}

QCoro::Task<void> RecordOnlyActions::setStories(QUuid epic, std::vector<QUuid> stories)
{
    auto job = write(m_store, [=](StoreSession &session) { return setStoriesOfEpic(session, epic, stories); });
    co_await std::move(job);
}

QCoro::Task<void> RecordOnlyActions::deleteEpic(QUuid epic)
{
    auto job = write(m_store, [=](StoreSession &session) { deleteProposal(session, epic); });
    co_await std::move(job);
}

QCoro::Task<void> RecordOnlyActions::planEpic(QUuid)
{
    refuseOnSample(opensNoConversations);
    co_return;
}

QCoro::Task<void> RecordOnlyActions::signOffEpic(QUuid epic)
{
    auto job = write(m_store, [=](StoreSession &session) { return quorl::signOffEpic(session, epic); });
    co_await std::move(job);
}

QCoro::Task<void> RecordOnlyActions::startBuild(QUuid epic)
{
    auto job = write(m_store, [=](StoreSession &session) { return quorl::startBuild(session, epic); });
    co_await std::move(job);
}

QCoro::Task<void> RecordOnlyActions::signOffAndStartBuild(QUuid epic)
{
    auto job = write(m_store, [=](StoreSession &session) { return quorl::signOffAndStartBuild(session, epic); });
    co_await std::move(job);
}

QCoro::Task<void> RecordOnlyActions::sendBackPlan(QUuid epic, std::string note)
{
    auto job = write(m_store, [=](StoreSession &session) { return quorl::sendBackPlan(session, epic, note); });
    co_await std::move(job);
}

QCoro::Task<void> RecordOnlyActions::resolve(QUuid, ItemVerdict, std::optional<std::string>)
{
    refuseOnSample("The sample record resolves nothing.");
    co_return;
}

QCoro::Task<void> RecordOnlyActions::start(QUuid)
{
    refuseOnSample("The sample record starts nothing.");
    co_return;
}

QCoro::Task<GateEnd> RecordOnlyActions::runStoryGate(QUuid)
{
    refuseOnSample(runsNoGates);
    co_return GateEnd{};
}

QCoro::Task<void> RecordOnlyActions::cancelGate(GateKind, QUuid)
{
    refuseOnSample(runsNoGates);
    co_return;
}

QCoro::Task<GateEnd> RecordOnlyActions::runTest(QUuid)
{
    refuseOnSample("The sample record runs no tests.");
    co_return GateEnd{};
}

QCoro::Task<void> RecordOnlyActions::startPlanner(QUuid)
{
    refuseOnSample(opensNoConversations);
    co_return;
}

QCoro::Task<void> RecordOnlyActions::answer(std::vector<QuestionAnswer> questions)
{
    // No agent waits on a sample record, so each answer stands on its own.
    for (const QuestionAnswer &given : questions) {
        if (given.option) {
            const QUuid option = *given.option;
            const QUuid input = given.input;
            auto job = write(m_store, [=](StoreSession &session) { return choose(session, option, input); });
            co_await std::move(job);
        }
        const QuestionAnswer one = given;
        auto job = write(m_store, [one](StoreSession &session) {
            return quorl::answer(session, one.input, InputVerdict::answered, one.text);
        });
        co_await std::move(job);
    }
}

QCoro::Task<void> RecordOnlyActions::changeAnswer(QUuid question)
{
    auto job = write(m_store, [=](StoreSession &session) { return reopenQuestion(session, question); });
    co_await std::move(job);
}

QCoro::Task<void> RecordOnlyActions::keepAnswer(QUuid question)
{
    auto job = write(m_store, [=](StoreSession &session) { return quorl::keepAnswer(session, question); });
    co_await std::move(job);
}

QCoro::Task<void> RecordOnlyActions::editDescription(QUuid item, std::string body)
{
    auto job = write(m_store, [=](StoreSession &session) { return quorl::editDescription(session, item, body); });
    co_await std::move(job);
}

QCoro::Task<void> RecordOnlyActions::setSettings(QUuid item, ItemSettingsChange change)
{
    const std::shared_ptr<ProjectStore> store = m_store;
    auto fetching = store->fetch<Item>(item);
    const std::optional<Item> found = co_await std::move(fetching);
    if (!found)
        throw QuorlError("That item is no longer in the record.");
    if (change.priority) {
        // Read again inside the write: only the priority of the row as it
        // stands now changes.
        const ItemPriority priority = *change.priority;
        auto moving = write(store, [=](StoreSession &session) {
            return session.transaction([&] {
                Item current = session.require<Item>(item);
                if (current.priority == priority)
                    return current;
                current.priority = priority;
                return session.updateRow(current);
            });
        });
        co_await std::move(moving);
    }
    auto job = write(store, [=](StoreSession &session) {
        return changePlanning(session, item, change.becomes, change.prototype);
    });
    co_await std::move(job);
}

QCoro::Task<void> RecordOnlyActions::signOff(QUuid item)
{
    auto job = write(m_store, [=](StoreSession &session) { return quorl::signOff(session, item); });
    co_await std::move(job);
}

QCoro::Task<void> RecordOnlyActions::sendBack(QUuid item, std::string note)
{
    auto job = write(m_store, [=](StoreSession &session) { return sendBackOutcome(session, item, note); });
    co_await std::move(job);
}

QCoro::Task<void> RecordOnlyActions::deleteItem(QUuid item)
{
    auto job = write(m_store, [=](StoreSession &session) { return quorl::deleteItem(session, item); });
    co_await std::move(job);
}

} // namespace quorl
