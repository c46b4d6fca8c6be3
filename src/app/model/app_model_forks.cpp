#include "app/agents/claude_bridge_requests.h"
#include "app/conversations/conversation_history_selection.h"
#include "app/conversations/conversation_runtime.h"
#include "app/conversations/history_loading.h"
#include "app/conversations/history_rewriting.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "core/conversations/conversation_repository.h"
#include "core/quorl_error.h"
#include "core/scheduled/scheduled_message.h"

#include <QPointer>

#include <algorithm>

namespace quorl {
namespace {

constexpr const char *recordOrReloadPending = "Save the native record and reload history before making another fork.";
constexpr const char *stillWorking = "Wait for current work and requests to finish before forking.";
constexpr const char *nothingToFork = "There is no saved conversation to fork.";
constexpr const char *historyChanged = "The saved history changed. Choose the message again.";
constexpr const char *changedBeforeCopy =
    "The conversation changed before it could be copied. Try again when it is idle.";
constexpr std::string_view noRetry = "No automatic retry was made.";
constexpr const char *sampleNotice = "Sample fork. This is a separate local draft and transcript; no provider "
                                     "session or project files were copied.";

constexpr const char *waitForWork = "Wait for current work to finish, then choose the saved message again.";
constexpr const char *cancelSchedules = "Cancel scheduled messages before changing conversation history.";
constexpr const char *nothingToRollBack = "There is no saved conversation to roll back.";
constexpr const char *noEarlierCheckpoint =
    "There is no earlier saved checkpoint. Start a new conversation to begin with empty context.";
constexpr const char *changedBeforeRollback = "The conversation changed before rollback started.";
constexpr const char *rolledBackNotice =
    "Conversation rolled back. Project files were not reverted. Your unfinished draft is still here.";
constexpr const char *sampleRolledBackNotice =
    "Sample conversation rolled back. Your unfinished draft stays here; no provider or files were changed.";

// The back-ends' own refusals of an unconfirmed change already say that
// nothing was retried; the sentence is said once.
std::string notConfirmed(std::string_view what, const std::string &description)
{
    std::string text = std::string(what) + " not confirmed: " + description;
    if (!description.ends_with(noRetry))
        text += " " + std::string(noRetry);
    return text;
}

bool fitsFork(const std::optional<ConversationHistorySelection> &selection, const ConversationRuntime &runtime)
{
    return !selection || (selection->action == ConversationHistoryAction::fork && selection->matches(runtime));
}

// A fork is an ordinary ad hoc conversation of its own that only remembers
// where it came from; the source's role, subject and document stay behind.
Conversation forkRecord(const Conversation &source, Date now)
{
    Conversation record;
    record.id = QUuid::createUuid();
    record.provider = source.provider;
    record.project = source.project;
    record.title = ClaudeBridgeRequests::forkTitle(source.title);
    record.created = now;
    record.forkedFrom = source.id;
    record.role = ConversationRole::adhoc;
    return record;
}

std::shared_ptr<ConversationRuntime> forkRuntime(Conversation record, const ConversationRuntime &source, Clock &clock)
{
    auto runtime = std::make_shared<ConversationRuntime>(std::move(record), clock);
    runtime->setModels(source.models());
    runtime->setModelEfforts(source.modelEfforts());
    runtime->setModel(source.model());
    runtime->setEffort(source.effort());
    runtime->setPermissionMode(source.permissionMode());
    runtime->setCommands(source.commands());
    return runtime;
}

} // namespace

QCoro::Task<std::shared_ptr<ConversationRuntime>>
AppModel::forkConversation(std::shared_ptr<ConversationRuntime> source, bool preview,
                           std::optional<ConversationHistorySelection> selection)
{
    return forkingConversation(this, std::move(source), preview, std::move(selection));
}

QCoro::Task<std::shared_ptr<ConversationRuntime>>
AppModel::forkingConversation(QPointer<AppModel> self, std::shared_ptr<ConversationRuntime> source, bool preview,
                              std::optional<ConversationHistorySelection> selection)
{
    if (source->forking())
        co_return std::shared_ptr<ConversationRuntime>();
    if (source->needsRecordSave() || source->historyReloadRequired()) {
        source->setForkError(std::string(recordOrReloadPending));
        co_return std::shared_ptr<ConversationRuntime>();
    }
    if (source->busy() || source->loadingHistory() || !source->approvals().empty()) {
        source->setForkError(std::string(stillWorking));
        co_return std::shared_ptr<ConversationRuntime>();
    }
    if ((preview && self->m_automaticallyDeliverSchedules) || (!preview && !source->record().sessionID)) {
        source->setForkError(std::string(nothingToFork));
        co_return std::shared_ptr<ConversationRuntime>();
    }
    if (!preview && !self->m_repository) {
        source->setForkError(std::string(storageUnavailable));
        co_return std::shared_ptr<ConversationRuntime>();
    }
    source->setForking(true);
    source->setForkError(std::nullopt);
    if (!fitsFork(selection, *source)) {
        source->setForkError(std::string(historyChanged));
        source->setForking(false);
        co_return std::shared_ptr<ConversationRuntime>();
    }
    Conversation record = forkRecord(source->record(), self->m_services->clock.now());
    const Conversation kept = source->record();

    if (preview) {
        auto sample = forkRuntime(std::move(record), *source, self->m_services->clock);
        sample->setConnection("Visual preview · forked sample");
        TranscriptEntries entries = source->entries();
        if (selection)
            entries.assign(selection->entries.begin(),
                           selection->entries.begin()
                               + static_cast<std::ptrdiff_t>(std::min(selection->last + 1, selection->entries.size())));
        sample->replace(entries);
        sample->setNotice(std::string(sampleNotice));
        RuntimeList list = self->conversations();
        list.insert(list.begin(), sample);
        self->m_shared->setConversations(std::move(list));
        source->setForking(false);
        co_return sample;
    }

    std::optional<std::string> through;
    if (selection)
        through = selection->checkpoint.through;
    const std::function<void()> stillForkable = [source, kept, selection] {
        if (source->busy() || !source->approvals().empty() || source->record().sessionID != kept.sessionID
            || (selection && !selection->matches(*source)))
            throw QuorlError(changedBeforeCopy);
    };
    std::string session;
    std::exception_ptr failure;
    try {
        auto forking = HistoryRewriting::fork(*self, source, through, stillForkable);
        session = co_await std::move(forking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure || !self) {
        if (failure)
            source->setForkError(notConfirmed("Fork", errorDescription(failure)));
        source->setForking(false);
        co_return std::shared_ptr<ConversationRuntime>();
    }

    record.sessionID = session;
    auto fork = forkRuntime(std::move(record), *source, self->m_services->clock);
    try {
        self->m_repository->save(fork->record());
    } catch (...) {
        // The back-end's copy exists; the fork goes on, and the person can
        // save its record again from the new conversation.
        fork->setNeedsRecordSave(true);
        fork->setForkError("The provider created session " + session
                           + ", but saving its native record failed: " + errorDescription(std::current_exception()));
    }
    fork->setConnection(fork->record().provider == Provider::claude ? "Saved conversation" : "Subscription connected");
    try {
        auto loading = loadHistory(*self, fork, true);
        co_await std::move(loading);
    } catch (...) {
        // The load keeps its own sentence in the new conversation's
        // history issue; the fork itself stands.
    }
    if (!self) {
        source->setForking(false);
        co_return std::shared_ptr<ConversationRuntime>();
    }
    RuntimeList list = self->conversations();
    list.insert(list.begin(), fork);
    self->m_shared->setConversations(std::move(list));
    source->setForking(false);
    co_return fork;
}

bool AppModel::rollbackRefused(ConversationRuntime &runtime, const ConversationHistorySelection &selection,
                               bool preview)
{
    const auto refuse = [&runtime](const char *sentence) {
        runtime.setHistoryActionError(std::string(sentence));
        return true;
    };
    if (selection.action != ConversationHistoryAction::rollback || runtime.busy() || runtime.loadingHistory()
        || runtime.needsRecordSave() || !runtime.approvals().empty() || !selection.matches(runtime))
        return refuse(waitForWork);
    const auto &scheduled = m_shared->scheduledMessages();
    if (std::any_of(scheduled.begin(), scheduled.end(), [&runtime](const ScheduledMessage &message) {
            return message.conversationID == runtime.id()
                   && (message.state == ScheduledMessage::State::pending
                       || message.state == ScheduledMessage::State::dispatching);
        }))
        return refuse(cancelSchedules);
    if (preview ? m_automaticallyDeliverSchedules : (!runtime.record().sessionID || !m_repository))
        return refuse(nothingToRollBack);
    if (runtime.record().provider == Provider::claude && !selection.checkpoint.before)
        return refuse(noEarlierCheckpoint);
    return false;
}

QCoro::Task<bool> AppModel::rollbackConversation(std::shared_ptr<ConversationRuntime> runtime,
                                                 ConversationHistorySelection selection, bool preview)
{
    return rollingBackConversation(this, std::move(runtime), std::move(selection), preview);
}

QCoro::Task<bool> AppModel::rollingBackConversation(QPointer<AppModel> self,
                                                    std::shared_ptr<ConversationRuntime> runtime,
                                                    ConversationHistorySelection selection, bool preview)
{
    if (runtime->forking())
        co_return false;
    runtime->setHistoryActionError(std::nullopt);
    if (self->rollbackRefused(*runtime, selection, preview))
        co_return false;
    runtime->setForking(true);

    if (preview) {
        ++runtime->historyRevision;
        runtime->replace(TranscriptEntries(selection.entries.begin(),
                                           selection.entries.begin() + std::ptrdiff_t(selection.first)));
        runtime->resetAfterHistoryChange();
        runtime->setConnection("Visual preview · rolled back sample");
        runtime->setNotice(std::string(sampleRolledBackNotice));
        runtime->setForking(false);
        co_return true;
    }

    std::exception_ptr failure;
    try {
        const Provider provider = runtime->record().provider;
        auto connecting = self->connect(provider);
        co_await std::move(connecting);
        // The model may have closed with its project while the back-end
        // started; nothing was asked of it yet.
        if (!self) {
            runtime->setForking(false);
            co_return false;
        }
        if (runtime->busy() || !runtime->approvals().empty() || !selection.matches(*runtime))
            throw QuorlError(changedBeforeRollback);
        if (provider == Provider::claude) {
            auto rollingBack = HistoryRewriting::rollback(*self, runtime, *selection.checkpoint.before);
            const std::string session = co_await std::move(rollingBack);
            Conversation record = runtime->record();
            record.sessionID = session;
            runtime->setRecord(record);
            try {
                if (!self || !self->m_repository)
                    throw QuorlError(storageUnavailable);
                self->m_repository->save(runtime->record());
            } catch (...) {
                runtime->setNeedsRecordSave(true);
                runtime->setHistoryActionError("Rolled back to session " + session
                                               + ", but saving the native record failed: "
                                               + errorDescription(std::current_exception())
                                               + " Save the record before sending.");
            }
        } else {
            const std::function<bool()> stillChosen = [runtime, selection] { return selection.matches(*runtime); };
            auto reverting = HistoryRewriting::revert(*self, runtime, selection.checkpoint, stillChosen);
            co_await std::move(reverting);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure || !self) {
        if (failure)
            runtime->setHistoryActionError(notConfirmed("Rollback", errorDescription(failure)));
        runtime->setForking(false);
        co_return false;
    }

    ++runtime->historyRevision;
    runtime->replace({});
    runtime->resetAfterHistoryChange();
    runtime->setConnection("Saved conversation");
    runtime->setNotice(std::string(rolledBackNotice));
    std::exception_ptr reloadFailure;
    try {
        auto loading = loadHistory(*self, runtime, true);
        co_await std::move(loading);
    } catch (...) {
        reloadFailure = std::current_exception();
    }
    if (reloadFailure)
        runtime->setHistoryIssue("Rollback succeeded, but saved history could not be reloaded. Reload before "
                                 "continuing. "
                                 + errorDescription(reloadFailure));
    runtime->setForking(false);
    co_return true;
}

bool AppModel::saveNativeRecord(ConversationRuntime &runtime)
{
    if (runtime.forking())
        return false;
    try {
        persist(runtime);
    } catch (...) {
        runtime.setHistoryActionError(errorDescription(std::current_exception()));
        return false;
    }
    runtime.setForkError(std::nullopt);
    runtime.setHistoryActionError(std::nullopt);
    runtime.setNeedsRecordSave(false);
    return true;
}

} // namespace quorl
