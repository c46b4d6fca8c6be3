#include "app/app_model.h"

#include "app/app_log.h"
#include "core/quorl_error.h"
#include "core/scheduled_message_store.h"
#include "core/state_json.h"

namespace quorl {

void AppModel::markCutShort(const QUuid &conversation, CutShortMark::Reason reason, std::optional<std::string> message,
                            Date at)
{
    CutShortMarks marks = m_shared->cutShort();
    marks[conversation] = CutShortMark{reason, at, std::move(message), std::nullopt};
    m_shared->setCutShort(std::move(marks));
}

void AppModel::clearCutShort(const QUuid &conversation)
{
    if (const auto timer = m_shared->limitResumeTimers.find(conversation); timer != m_shared->limitResumeTimers.end()) {
        TimerHandle handle = std::move(timer->second);
        m_shared->limitResumeTimers.erase(timer);
        handle.cancel();
    }
    if (!m_shared->cutShort().contains(conversation))
        return;
    CutShortMarks marks = m_shared->cutShort();
    marks.erase(conversation);
    m_shared->setCutShort(std::move(marks));
}

void AppModel::dismissCutShort(const QUuid &conversation)
{
    clearCutShort(conversation);
}

void AppModel::markRunningWorkCutShortForRestart()
{
    CutShortMarks marks = m_shared->cutShort();
    const Date now = m_services->clock.now();
    for (const auto &runtime : conversations())
        if (runtime->busy())
            marks[runtime->id()] = CutShortMark{CutShortMark::Reason::restart, now, std::nullopt, std::nullopt};
    m_shared->setCutShort(std::move(marks));
}

void AppModel::saveCutShort()
{
    if (!m_shared->cutShortStore)
        return;
    try {
        m_shared->cutShortStore->write(m_shared->cutShort());
    } catch (...) {
        m_log->record("Cut-short list could not be saved: " + errorDescription(std::current_exception()),
                      LogCategory::app);
    }
}

std::vector<std::pair<std::shared_ptr<ConversationRuntime>, CutShortMark>> AppModel::cutShortConversations() const
{
    std::vector<std::pair<std::shared_ptr<ConversationRuntime>, CutShortMark>> result;
    for (const auto &runtime : conversations())
        if (const auto mark = m_shared->cutShort().find(runtime->id()); mark != m_shared->cutShort().end())
            result.emplace_back(runtime, mark->second);
    return result;
}

void AppModel::armScheduleTimer()
{
    m_shared->scheduleTimer.cancel();
    if (!m_automaticallyDeliverSchedules || !m_shared->scheduleStore)
        return;
    std::optional<Date> earliest;
    for (const auto &message : m_shared->scheduleStore->messages())
        if (message.state == ScheduledMessage::State::pending && (!earliest || message.scheduledTime < *earliest))
            earliest = message.scheduledTime;
    if (!earliest)
        return;
    QPointer<AppModel> self(this);
    const auto delay = std::chrono::duration_cast<Duration>(*earliest - m_services->clock.now());
    m_shared->scheduleTimer = m_services->clock.schedule(delay, [self] {
        if (self)
            self->deliverDueSchedules();
    });
}

void AppModel::deliverDueSchedules()
{
    ScheduledMessageStore &store = *m_shared->scheduleStore;
    try {
        for (const ScheduledMessage &message : store.claimDue(m_services->clock.now())) {
            const auto target = runtime(message.conversationID);
            if (!target) {
                store.finish(message.id, ScheduledMessage::State::rejected,
                             "The conversation of this scheduled message no longer exists.");
                continue;
            }
            DispatchRequest request;
            request.text = message.text;
            request.permissionMode = message.permissionMode;
            request.id = uppercaseUUID(message.id);
            request.sender = "Scheduled";
            dispatchInput(*target, std::move(request));
            store.finish(message.id, std::nullopt, std::nullopt);
        }
    } catch (...) {
        // Re-arming now would fire again at once for the same messages.
        m_shared->setScheduledMessages(store.messages());
        setIssue("Scheduled messages could not be saved: " + errorDescription(std::current_exception()));
        return;
    }
    m_shared->setScheduledMessages(store.messages());
    armScheduleTimer();
}

} // namespace quorl
