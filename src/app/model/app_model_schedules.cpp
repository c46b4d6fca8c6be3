#include "app/agents/agent_client.h"
#include "app/agents/connection_start.h"
#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "core/conversations/conversation_repository.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"
#include "core/scheduled/scheduled_message_store.h"

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <cmath>

namespace quorl {
namespace {

// However far off the next message is, the timer wakes at least this often,
// so a changed system time or a missed wake delays a delivery by a minute
// at most.
constexpr double longestScheduleWait = 60.0;

const OutgoingMessage *outgoingOf(const ConversationRuntime &runtime, const std::string &id)
{
    for (const OutgoingMessage &message : runtime.outgoing())
        if (message.id == id)
            return &message;
    return nullptr;
}

// How a delivery ended, read from its outgoing message once the dispatch is
// over; the runtime's own sentence says more than ours when it has one.
std::pair<std::optional<ScheduledMessage::State>, std::optional<std::string>>
deliveryOutcome(const ConversationRuntime &runtime, const std::string &id)
{
    using Outgoing = OutgoingMessage::State;
    const OutgoingMessage *outgoing = outgoingOf(runtime, id);
    const auto sentence = [&runtime](const char *fallback) {
        const auto &error = runtime.error();
        return error && !error->empty() ? *error : std::string(fallback);
    };
    if (outgoing && (outgoing->state == Outgoing::sending || outgoing->state == Outgoing::unknown))
        return {ScheduledMessage::State::unconfirmed, sentence("Delivery could not be confirmed.")};
    if (outgoing
        && (outgoing->state == Outgoing::accepted || outgoing->state == Outgoing::consumed
            || outgoing->state == Outgoing::completed))
        return {std::nullopt, std::nullopt};
    return {ScheduledMessage::State::rejected, sentence("Stopped before sending.")};
}

} // namespace

bool AppModel::schedule(ConversationRuntime &runtime, Date at)
{
    ScheduledMessageStore *store = m_shared->scheduleStore.get();
    if (!store || !repository() || !runtime.canScheduleDraft())
        return false;
    try {
        repository()->save(runtime.record());
        ScheduledMessage message;
        message.id = QUuid::createUuid();
        message.conversationID = runtime.id();
        message.text = QString::fromStdString(runtime.draft()).trimmed().toStdString();
        message.permissionMode = runtime.permissionMode();
        message.scheduledTime = at;
        message.created = m_services->clock.now();
        message.state = ScheduledMessage::State::pending;
        store->add(message);
    } catch (...) {
        runtime.setError("Could not schedule: " + errorDescription(std::current_exception()));
        return false;
    }
    // Setting the draft saves it after the usual short delay.
    runtime.setDraft({});
    m_shared->setScheduledMessages(store->messages());
    armScheduleTimer();
    return true;
}

void AppModel::armScheduleTimer()
{
    m_shared->scheduleTimer.cancel();
    if (!m_automaticallyDeliverSchedules)
        return;
    const auto &messages = m_shared->scheduledMessages();
    const auto next = std::find_if(messages.begin(), messages.end(), [](const ScheduledMessage &message) {
        return message.state == ScheduledMessage::State::pending;
    });
    if (next == messages.end())
        return;
    double wait = std::chrono::duration<double>(next->scheduledTime - m_services->clock.now()).count();
    if (std::isnan(wait) || wait < 0)
        wait = 0;
    wait = std::min(wait, longestScheduleWait);
    QPointer<AppModel> self(this);
    m_shared->scheduleTimer = m_services->clock.scheduleThroughSleep(
        std::chrono::duration_cast<Duration>(std::chrono::duration<double>(wait)), [self] {
            if (!self)
                return;
            self->m_shared->scheduleTimer = {};
            startDetached(self->deliverDueSchedules(self->m_services->clock.now()), self->sharedLog());
        });
}

QCoro::Task<void> AppModel::deliverDueSchedules(Date now)
{
    return deliveringDueSchedules(this, now);
}

QCoro::Task<void> AppModel::deliveringDueSchedules(QPointer<AppModel> self, Date now)
{
    ScheduledMessageStore *store = self->m_shared->scheduleStore.get();
    if (!store)
        co_return;
    self->m_shared->scheduleTimer.cancel();
    std::vector<ScheduledMessage> claimed;
    try {
        claimed = store->claimDue(now);
    } catch (...) {
        // No timer until the next scheduling, cancelling or start-up: one now
        // would fire at once for the same messages.
        self->setIssue("Scheduled dispatch was not started: " + errorDescription(std::current_exception()));
        co_return;
    }
    self->m_shared->setScheduledMessages(store->messages());
    self->armScheduleTimer();
    // All are started before any is awaited, so conversations receive their
    // messages side by side.
    std::vector<QCoro::Task<void>> deliveries;
    for (ScheduledMessage &message : claimed)
        deliveries.push_back(deliverSchedule(self, std::move(message)));
    for (QCoro::Task<void> &delivery : deliveries)
        co_await delivery;
}

QCoro::Task<void> AppModel::deliverSchedule(QPointer<AppModel> self, ScheduledMessage message)
{
    const auto target = self->runtime(message.conversationID);
    if (!target) {
        self->finishSchedule(message, ScheduledMessage::State::rejected, "The saved conversation no longer exists.");
        co_return;
    }
    // The person wrote it; its own card gives it back when it fails, so
    // the draft is left alone.
    DispatchRequest request(message.text, PersonMessage{false, false});
    request.permissionMode = message.permissionMode;
    request.id = uppercaseUUID(message.id);
    const std::string id = request.id;
    const std::shared_ptr<ConnectionStart> end = self->dispatchInput(*target, std::move(request));
    if (end && !end->finished())
        co_await qCoro(end.get(), &ConnectionStart::done);
    if (!self)
        co_return;
    auto outcome = deliveryOutcome(*target, id);
    self->finishSchedule(message, outcome.first, std::move(outcome.second));
}

void AppModel::finishSchedule(const ScheduledMessage &message, std::optional<ScheduledMessage::State> failure,
                              std::optional<std::string> error)
{
    ScheduledMessageStore *store = m_shared->scheduleStore.get();
    if (!store) {
        m_shared->setScheduledMessages({});
        return;
    }
    try {
        store->finish(message.id, failure, std::move(error));
    } catch (...) {
        setIssue("Could not save scheduled delivery status: " + errorDescription(std::current_exception()));
        return;
    }
    m_shared->setScheduledMessages(store->messages());
}

void AppModel::cancelSchedule(const ScheduledMessage &message)
{
    ScheduledMessageStore *store = m_shared->scheduleStore.get();
    if (store) {
        try {
            store->cancel(message.id);
        } catch (...) {
            setIssue("Could not cancel scheduled message: " + errorDescription(std::current_exception()));
            return;
        }
    }
    m_shared->setScheduledMessages(store ? store->messages() : std::vector<ScheduledMessage>{});
    armScheduleTimer();
}

void AppModel::dismissScheduleFailure(const ScheduledMessage &message)
{
    ScheduledMessageStore *store = m_shared->scheduleStore.get();
    if (store) {
        try {
            store->dismissFailure(message.id);
        } catch (...) {
            setIssue(errorDescription(std::current_exception()));
            return;
        }
    }
    m_shared->setScheduledMessages(store ? store->messages() : std::vector<ScheduledMessage>{});
}

} // namespace quorl
