#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "core/conversations/conversation.h"
#include "core/quorl_error.h"
#include "core/time/clock.h"

#include <cmath>

namespace quorl {
namespace {

using namespace std::chrono_literals;

constexpr Duration activitySaveDelay = 1s;

} // namespace

void AppModel::noteActivity(ConversationRuntime &runtime, Date at, bool flush)
{
    const double seconds = std::chrono::duration<double>(at.time_since_epoch()).count();
    if (!std::isfinite(seconds))
        return;
    const QUuid id = runtime.id();
    const bool pending = m_shared->activitySaves.count(id) > 0;
    if (const auto &last = runtime.record().lastActivity; last && at <= *last) {
        if (flush && pending)
            flushActivity(id);
        return;
    }
    Conversation record = runtime.record();
    record.lastActivity = at;
    runtime.setRecord(std::move(record));
    if (flush) {
        flushActivity(id);
        return;
    }
    if (pending)
        return;
    Q_EMIT willChange();
    QPointer<AppModel> self(this);
    // A conversation gone by then has nothing left to save.
    m_shared->activitySaves[id] = m_services->clock.schedule(activitySaveDelay, [self, id] {
        if (self)
            self->flushActivity(id);
    });
}

void AppModel::flushActivity(const QUuid &conversation)
{
    if (const auto pending = m_shared->activitySaves.find(conversation); pending != m_shared->activitySaves.end()) {
        TimerHandle handle = std::move(pending->second);
        m_shared->activitySaves.erase(pending);
        handle.cancel();
    }
    const auto target = runtime(conversation);
    if (!target)
        return;
    std::optional<std::string> problem;
    try {
        persist(*target);
    } catch (...) {
        problem = "Last activity could not be saved: " + errorDescription(std::current_exception());
    }
    target->setActivitySaveError(std::move(problem));
    // The list re-sorts on the saved date as on a failure's sentence.
    Q_EMIT willChange();
}

} // namespace quorl
