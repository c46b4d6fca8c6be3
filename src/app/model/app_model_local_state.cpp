#include "app/conversations/conversation_runtime.h"
#include "app/conversations/local_state_writes.h"
#include "app/conversations/saved_attachments_restore.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/conversation_local_store.h"
#include "core/json/decoding_error.h"
#include "core/quorl_error.h"
#include "core/time/clock.h"

namespace quorl {
namespace fs = std::filesystem;
namespace {

constexpr auto composerSaveDelay = std::chrono::milliseconds(300);

bool isUnsettled(OutgoingMessage::State state)
{
    using State = OutgoingMessage::State;
    return state == State::sending || state == State::accepted || state == State::rejected || state == State::unknown;
}

bool isDirectory(const fs::path &path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

// A stored section that no longer reads falls back to the conversations,
// the page every window can show.
WorkspaceSection storedSection(const std::optional<std::string> &name)
{
    try {
        return decodeWorkspaceSection(name.value_or(""));
    } catch (const DecodingError &) {
        return WorkspaceSection::conversations;
    }
}

} // namespace

void AppModel::loadLocalState(const std::shared_ptr<ConversationRuntime> &runtime)
{
    try {
        if (const auto state = m_shared->localStore->read(runtime->id()))
            restoreLocalState(*state, *runtime);
    } catch (...) {
        runtime->localStateUnreadable = true;
        runtime->setLocalStateError("Saved draft could not be read. It has been left untouched. "
                                    + failedFile(m_shared->localStore->draftFile(runtime->id())));
    }
    attachLocalState(runtime);
}

void AppModel::attachLocalState(const std::shared_ptr<ConversationRuntime> &runtime)
{
    QPointer<AppModel> self(&root());
    std::weak_ptr<ConversationRuntime> weak = runtime;
    runtime->localStateChanged = [self, weak](bool immediate) {
        const auto runtime = weak.lock();
        if (!self || !runtime || runtime->changingLocalState)
            return;
        runtime->localStateDirty = true;
        ++runtime->localStateWrites.changes;
        if (immediate) {
            self->saveLocalState(*runtime);
            return;
        }
        self->m_shared->composerSaves[runtime->id()] =
            self->m_services->clock.schedule(composerSaveDelay, [self, weak] {
                if (const auto runtime = weak.lock(); self && runtime)
                    self->saveLocalState(*runtime);
            });
    };
}

bool AppModel::flushLocalState(ConversationRuntime &runtime)
{
    if (!m_shared->localStore)
        return true;
    const auto queued = queueLocalState(runtime);
    return queued && LocalStateWrites::waitFor(runtime, *queued);
}

void AppModel::saveLocalState(ConversationRuntime &runtime)
{
    // The outcome reaches the runtime once the write has ended.
    [[maybe_unused]] const auto queued = queueLocalState(runtime);
}

std::optional<LocalStateWrites::Queued> AppModel::queueLocalState(ConversationRuntime &runtime)
{
    if (!m_shared->localStore)
        return std::nullopt;
    if (const auto pending = m_shared->composerSaves.find(runtime.id()); pending != m_shared->composerSaves.end()) {
        // The handle is taken out first: cancelling may run while the timer
        // itself is saving.
        TimerHandle handle = std::move(pending->second);
        m_shared->composerSaves.erase(pending);
        handle.cancel();
    }
    if (runtime.localStateUnreadable)
        return std::nullopt;
    ConversationLocalState state;
    try {
        state.draft = runtime.draft();
        state.attachments = runtime.restoringDraftAttachments();
        for (const auto &attachment : runtime.stagedAttachments())
            state.attachments.push_back(storedAttachment(attachment, m_attachmentsDirectory));
        for (const auto &missing : runtime.missingDraftAttachments())
            state.attachments.push_back(missing);
        state.model = runtime.model();
        state.effort = runtime.effort();
        state.permissionMode = runtime.permissionMode();
        for (const auto &message : runtime.outgoing()) {
            if (!isUnsettled(message.state))
                continue;
            ConversationLocalState::PendingInput pending{message, {}};
            if (const auto reading = runtime.restoringSentAttachments.find(message.id);
                reading != runtime.restoringSentAttachments.end())
                pending.attachments = reading->second;
            if (const auto sent = runtime.sentAttachments.find(message.id); sent != runtime.sentAttachments.end())
                for (const auto &attachment : sent->second)
                    pending.attachments.push_back(storedAttachment(attachment, m_attachmentsDirectory));
            if (const auto missing = runtime.missingSentAttachments.find(message.id);
                missing != runtime.missingSentAttachments.end())
                for (const auto &reference : missing->second)
                    pending.attachments.push_back(reference);
            state.pending.push_back(std::move(pending));
        }
        state.historyReloadRequired = runtime.historyReloadRequired();
        state.contextSnapshot = runtime.contextSnapshot();
        state.codexUsage = runtime.codexUsage();
        state.promptCache = runtime.promptCache();
        state.quorlSenders = runtime.quorlSenders();
    } catch (...) {
        LocalStateWrites::refuse(runtime, std::current_exception());
        return std::nullopt;
    }
    return m_shared->localStateWrites->write(runtime, *m_shared->localStore, std::move(state));
}

bool AppModel::saveConversationDrafts()
{
    // A draft unchanged since it was read or last written is on disk as it
    // stands, and one that could not be read was left as it was: only a
    // change that cannot be written may be lost.
    bool saved = true;
    for (const auto &runtime : conversations())
        if (runtime->localStateDirty)
            saved = flushLocalState(*runtime) && saved;
    return saved;
}

void AppModel::restoreLocalState(const ConversationLocalState &state, ConversationRuntime &runtime)
{
    runtime.changingLocalState = true;
    runtime.setDraft(state.draft);
    runtime.setModel(state.model);
    runtime.setEffort(state.effort);
    runtime.setPermissionMode(state.permissionMode);
    runtime.setHistoryReloadRequired(state.historyReloadRequired);
    runtime.setContextSnapshot(state.contextSnapshot);
    runtime.setCodexUsage(state.codexUsage);
    runtime.setPromptCache(state.promptCache);
    runtime.setQuorlSenders(state.quorlSenders);
    if (state.historyReloadRequired)
        runtime.setHistoryIssue("Reload saved history to confirm the previous history change before sending.");

    runtime.setMissingDraftAttachments({});
    runtime.missingSentAttachments.clear();
    runtime.setStagedAttachments({});
    runtime.sentAttachments.clear();

    std::vector<OutgoingMessage> outgoing;
    std::map<std::string, std::vector<StoredComposerAttachment>> sent;
    bool unconfirmed = false;
    for (const auto &pending : state.pending) {
        if (!isUnsettled(pending.message.state))
            continue;
        OutgoingMessage message = pending.message;
        if (message.state == OutgoingMessage::State::sending || message.state == OutgoingMessage::State::accepted)
            message.state = OutgoingMessage::State::unknown;
        unconfirmed = unconfirmed || message.state == OutgoingMessage::State::unknown;
        if (!pending.attachments.empty()) {
            auto &attachments = sent[message.id];
            attachments.insert(attachments.end(), pending.attachments.begin(), pending.attachments.end());
        }
        outgoing.push_back(std::move(message));
    }
    restoreSavedAttachments(state.attachments, std::move(sent), m_attachmentsDirectory, runtime);
    runtime.setOutgoing(std::move(outgoing));
    // What the person wrote shows in the transcript as the delivery it was,
    // once (by its id), also when the agent never wrote a history of it.
    for (const OutgoingMessage &message : runtime.outgoing())
        runtime.put(message.id, message.label(), message.text, false, std::nullopt);
    if (unconfirmed)
        runtime.setNotice("Quorl reopened with unconfirmed messages. Check the saved conversation before sending them "
                          "again. Nothing was retried.");
    runtime.changingLocalState = false;
}

void AppModel::retryLocalState(ConversationRuntime &runtime)
{
    if (!m_shared->localStore)
        return;
    if (!runtime.localStateUnreadable) {
        saveLocalState(runtime);
        return;
    }
    if (!runtime.draft().empty() || !runtime.stagedAttachments().empty()) {
        runtime.setLocalStateError("Copy or clear the current draft before loading its saved copy.");
        return;
    }
    try {
        if (const auto state = m_shared->localStore->read(runtime.id()))
            restoreLocalState(*state, runtime);
    } catch (...) {
        runtime.setLocalStateError("Saved draft is still unreadable: " + errorDescription(std::current_exception()));
        return;
    }
    runtime.localStateUnreadable = false;
    saveLocalState(runtime);
}

void AppModel::saveWorkspace()
{
    if (m_shared->restoringWorkspace || m_shared->terminating || !m_shared->localStore
        || keptUnreadable(workspaceFileName))
        return;
    AppModel &first = root();
    std::vector<AppModel *> models{&first};
    for (const auto &session : m_shared->sessions())
        models.push_back(session.get());
    NativeWorkspaceState state;
    for (AppModel *model : models) {
        if (!model->m_project)
            continue;
        state.projects.push_back({model->m_project->string(), std::string(rawValue(model->m_section)),
                                  model->m_selection, model->windowFrame});
    }
    if (state.projects.empty()) {
        state.section = std::string(rawValue(first.m_section));
    } else {
        state.section = state.projects.front().section;
        state.project = state.projects.front().project;
        state.selection = state.projects.front().selection;
    }
    state.provider = std::string(rawValue(provider));
    try {
        m_shared->localStore->writeWorkspace(state);
    } catch (...) {
        setIssue("Workspace selection could not be saved: " + errorDescription(std::current_exception()));
    }
}

void AppModel::restoreWorkspace()
{
    if (!m_shared->localStore)
        return;
    m_shared->restoringWorkspace = true;
    try {
        if (const auto state = m_shared->localStore->readWorkspace()) {
            setSection(storedSection(state->section));
            int unavailable = 0;
            for (const ProjectWindowState &window : state->windows()) {
                const auto &open = m_shared->sessions();
                if (std::any_of(open.begin(), open.end(), [&](const auto &session) {
                        return session->m_project && session->m_project->string() == window.project;
                    }))
                    continue;
                if (!isDirectory(window.project)) {
                    ++unavailable;
                    continue;
                }
                auto session = makeSession(*this);
                session->restore(window);
                auto sessions = m_shared->sessions();
                sessions.push_back(std::move(session));
                m_shared->setSessions(std::move(sessions));
            }
            if (unavailable == 1)
                setIssue("The last project folder is unavailable. Open it again when it is accessible.");
            else if (unavailable > 1)
                setIssue(std::to_string(unavailable)
                         + " of the last project folders are unavailable. Open them again when they are accessible.");
        }
    } catch (...) {
        keepUnreadableWorkspace();
    }
    m_shared->restoringWorkspace = false;
}

void AppModel::checkWorkspaceFile()
{
    if (!m_shared->localStore)
        return;
    try {
        m_shared->localStore->readWorkspace();
    } catch (...) {
        keepUnreadableWorkspace();
    }
}

void AppModel::keepUnreadableWorkspace()
{
    root().m_unreadableFiles.insert(workspaceFileName);
    reportStartUpProblem("The last workspace could not be restored: " + failedFile(m_stateDirectory / workspaceFileName)
                         + " Which windows are open is not saved until the file is fixed or removed and Quorl "
                           "restarts.");
}

void AppModel::restore(const ProjectWindowState &window)
{
    setSection(storedSection(window.section));
    setProject(fs::path(window.project));
    projectOpened(window.project);
    const RuntimeList mine = projectConversations();
    std::shared_ptr<ConversationRuntime> chosen;
    for (const auto &runtime : mine)
        if (window.selection && runtime->id() == *window.selection)
            chosen = runtime;
    if (!chosen)
        for (const auto &runtime : mine)
            if (!chosen || runtime->record().recency() > chosen->record().recency())
                chosen = runtime;
    setSelection(chosen ? std::optional(chosen->id()) : std::nullopt);
    windowFrame = window.frame;
}

} // namespace quorl
