#include "lifecycle/engine/lifecycle_engine.h"

#include "lifecycle/engine/environments/picked_up.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "record/types/item.h"
#include "record/operations/item_removal_operations.h"
#include "record/operations/planning_operations.h"
#include "record/project_store.h"
#include "record/operations/question_operations.h"
#include "record/queries/resolution_filter.h"
#include "record/queries/work_queries.h"

namespace quorl {

QCoro::Task<void> LifecycleEngine::start(QUuid story)
{
    auto picking = pickUpStory(story);
    co_await std::move(picking);
    m_stretches->reloadSoon();
}

QCoro::Task<GateEnd> LifecycleEngine::waitForGate(GateKind kind, QUuid subject)
{
    auto starting = startGate(kind, subject, GateRequester::person, std::nullopt, {}, false);
    const StartedGate started = co_await std::move(starting);
    // The page's call lasts as long as the run; it reads the result from
    // the record after the reload. The warnings go back with it, as the
    // only words that say why a run stopped.
    const std::shared_ptr<GateTask> gate = started.outcome;
    auto ending = gate->outcome();
    GateOutcome outcome = co_await std::move(ending);
    m_stretches->reloadSoon();
    co_return GateEnd{outcome.run.result, std::move(outcome.warnings)};
}

QCoro::Task<GateEnd> LifecycleEngine::runStoryGate(QUuid story)
{
    auto running = waitForGate(GateKind::story, story);
    co_return co_await std::move(running);
}

QCoro::Task<GateEnd> LifecycleEngine::runTest(QUuid test)
{
    auto running = waitForGate(GateKind::test, test);
    co_return co_await std::move(running);
}

QCoro::Task<void> LifecycleEngine::cancelGate(GateKind kind, QUuid subject)
{
    auto cancelling = cancelGate(kind, subject, "cancelled by the person");
    co_await std::move(cancelling);
    m_stretches->reloadSoon();
}

QCoro::Task<void> LifecycleEngine::changeAnswer(QUuid question)
{
    auto reopening = m_store->perform([question](StoreSession &session) { return reopenQuestion(session, question); });
    co_await std::move(reopening);
    m_stretches->reloadSoon();
}

QCoro::Task<void> LifecycleEngine::keepAnswer(QUuid question)
{
    auto keeping = m_store->perform([question](StoreSession &session) { return quorl::keepAnswer(session, question); });
    co_await std::move(keeping);
    m_stretches->reloadSoon();
}

QCoro::Task<void> LifecycleEngine::editDescription(QUuid item, std::string body)
{
    auto editing =
        m_store->perform([item, body](StoreSession &session) { return quorl::editDescription(session, item, body); });
    co_await std::move(editing);
    m_stretches->reloadSoon();
}

QCoro::Task<void> LifecycleEngine::setSettings(QUuid item, ItemSettingsChange change)
{
    const EngineRecord store = m_store;
    if (change.priority) {
        // The item is read and written in one transaction, so a setting
        // changed elsewhere since this window loaded is not written back.
        const ItemPriority priority = *change.priority;
        auto moving = store->perform([item, priority](StoreSession &session) {
            return session.transaction([&] {
                std::optional<Item> fetched = session.fetch<Item>(item);
                if (!fetched)
                    failMissingRecord("item", item);
                Item found = std::move(*fetched);
                if (found.priority == priority)
                    return found;
                const std::vector<Item> unresolved = items(session, ResolutionFilter::unresolved());
                found.priority = priority;
                found.rank = nextRank(unresolved, priority);
                return session.updateRow(found);
            });
        });
        co_await std::move(moving);
    }
    const ItemSettingsChange wishes = change;
    auto planning = store->perform([item, wishes](StoreSession &session) {
        return changePlanning(session, item, wishes.becomes, wishes.prototype);
    });
    co_await std::move(planning);
    m_stretches->reloadSoon();
}

QCoro::Task<void> LifecycleEngine::deleteItem(QUuid item)
{
    const KeptKey key{"deleteItem", item};
    auto resuming = resumed(key, droppedItem(item));
    const bool finished = co_await std::move(resuming);
    if (finished)
        co_return;
    auto deleting = m_store->perform([item](StoreSession &session) { return quorl::deleteItem(session, item); });
    co_await std::move(deleting);
    auto dropping = restOf(key, "The item is dropped", {[this, item] { return dropped(item); }});
    co_await std::move(dropping);
    m_stretches->reloadSoon();
}

} // namespace quorl
