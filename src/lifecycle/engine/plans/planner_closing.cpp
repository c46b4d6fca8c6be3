#include "lifecycle/engine/lifecycle_engine.h"

#include "lifecycle/engine/record/record_lookups.h"
#include "record/operations/conversation_operations.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/queries/person_queries.h"
#include "record/project_store.h"
#include "record/queries/work_queries.h"

#include <algorithm>

namespace quorl {

QCoro::Task<void> LifecycleEngine::closePlannerIfDone(QUuid plan)
{
    const EngineRecord store = m_store;
    auto requiring = lookups().require<Item>(plan);
    const Item item = co_await std::move(requiring);
    if (item.resolution != Resolution::planned)
        co_return;
    auto reading = store->perform([plan](StoreSession &session) { return epicsOfPlan(session, plan); });
    const std::vector<Epic> epics = co_await std::move(reading);
    // The planner stays while any epic of its plan waits for its build.
    if (std::any_of(epics.begin(), epics.end(), [](const Epic &epic) { return !epic.buildStartedAt; }))
        co_return;
    auto closing = closeOpenPlanners(plan);
    co_await std::move(closing);
}

QCoro::Task<void> LifecycleEngine::closeOpenPlanners(QUuid subject)
{
    const EngineRecord store = m_store;
    auto listing = store->perform([subject](StoreSession &session) { return conversationsAbout(session, subject); });
    const std::vector<RoleConversation> conversations = co_await std::move(listing);
    for (const RoleConversation &conversation : conversations) {
        if (conversation.role != ConversationRole::planner || conversation.closedAt)
            continue;
        const QUuid id = conversation.id;
        auto closing = store->perform([id](StoreSession &session) { return closeConversation(session, id); });
        co_await std::move(closing);
    }
}

} // namespace quorl
