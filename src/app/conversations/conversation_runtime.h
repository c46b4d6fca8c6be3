#pragma once

#include "app/agents/agent_client.h"
#include "app/agents/approval.h"
#include "app/agents/codex_history.h"
#include "app/agents/model_choice.h"
#include "app/conversations/runtime_list.h"
#include "app/model/observable_model.h"
#include "conversations/composer/conversation_attachment.h"
#include "conversations/composer/outgoing_message.h"
#include "conversations/conversation_aura_state.h"
#include "conversations/conversation_task.h"
#include "conversations/transcript/quorl_senders.h"
#include "conversations/transcript/shared_entries_view.h"
#include "conversations/transcript/transcript_entries.h"
#include "conversations/usage/claude_activity.h"
#include "conversations/usage/codex_usage.h"
#include "conversations/usage/compaction_policy.h"
#include "conversations/usage/context_snapshot.h"
#include "conversations/usage/prompt_cache_state.h"
#include "conversations/usage/token_usage.h"
#include "core/conversations/conversation.h"
#include "core/time/clock.h"

#include <QObject>
#include <QUuid>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorl {

class ConnectionStart;
struct AgentDefaults;
struct TranscriptUsage;

// The live, observable state of one conversation. Main thread only. Every
// assignment of a published field is announced through willChange() before
// the value changes; views rebuild from that.
class ConversationRuntime : public ObservableModel {
    Q_OBJECT

public:
    // Reports a local-state change: true asks for an immediate save, false
    // for a delayed one.
    using LocalStateReport = std::function<void(bool immediate)>;

    static constexpr Duration publicationDelay = std::chrono::milliseconds(60);
    static constexpr const char *streamingEntryID = "claude-stream";

    ConversationRuntime(Conversation record, Clock &clock);
    ~ConversationRuntime() override;

    const QUuid &id() const { return m_id; }

    // Transcript. An entry the agent reports as the person's message shows
    // under Quorl's sender when Quorl wrote it.
    void put(TranscriptEntry entry);
    void put(const std::string &id, const std::string &role, const std::string &text, bool append,
             const std::optional<std::vector<ConversationTask>> &checklist);
    void replace(const TranscriptEntries &entries);
    const TranscriptEntry *pendingEntry(const std::string &id) const;
    // Whether an entry built from a back-end message would change the
    // working transcript.
    bool isNewOrChanged(const TranscriptEntry &built) const;
    // A top-level text delta of a streaming Claude reply.
    void appendStreamingText(const std::string &delta);
    // Removes the entries of these ids from the working transcript: what
    // an agent streamed of an answer it then began again.
    void drop(const std::set<std::string> &ids);
    // Puts the entries built from one Claude bridge event: a top-level
    // assistant reply replaces the streaming entry, the person's own
    // tracked messages are left to their delivery labels, and a user event
    // naming a tracked message marks it consumed.
    void putBridgeEvent(const JSONValue &event, const TranscriptEntries &built);

    // Delivery of outgoing messages.
    bool tracks(const std::string &messageID) const;
    void delivery(const std::string &id, OutgoingMessage::State state);
    // Puts a message whose delivery failed or was never confirmed back into
    // the composer for editing: its text after the person's own words, its
    // attachments (and those whose files are gone) after the staged ones,
    // each id once; attachments still being read back from the saved state
    // arrive with the draft's own. Never sends, and leaves the outgoing list
    // alone. It takes only the person's own text (`OutgoingMessage::
    // restorable`), and only while that message still is recoverable.
    void restoreOutgoing(const PersonDraftText &message);

    // Reading and replies.
    void setReading(bool reading, const QUuid &surface);
    void replyCompleted(const std::optional<std::string> &id);

    // Approvals.
    bool hasApproval(const JSONValue &requestID) const;
    void resolveApprovals(const JSONValue &requestID);
    QuestionDraft questionDraft(const QUuid &approval) const;
    void setQuestionDraft(const QUuid &approval, const QuestionDraft &draft);
    const Approval *selectedApproval() const;

    // Derived.
    std::optional<std::vector<ConversationTask>> checklist() const;
    std::optional<std::string> lastRequest() const;
    bool busy() const;
    std::string activityLabel() const;
    // Why the turn Quorl sent to set the agent to work never got going: the
    // error it met, while nothing runs and no turn of the agent has
    // completed since it was sent; none otherwise.
    std::optional<std::string> startFailure() const;
    // Whether the agent is starting again: Start again sent that turn once
    // more, it runs, and the agent has neither failed nor completed a turn
    // since.
    bool startingAgain() const;
    // Whether Start again met the very failure it was pressed on: the
    // start failure is the one it was pressed on, word for word.
    bool failedAgainAlike() const;
    // The one summary state, derived afresh from the published fields on
    // every read; the first rule that holds wins.
    ConversationAuraState auraState() const;
    // Whether the composer's draft may be sent now: nothing that must settle
    // first (a fork, a history reload, unreadable local state, missing or
    // still-reading attachments), and text or a staged attachment to send.
    bool canSubmitDraft() const;
    // Whether the draft may be held back as a scheduled message: as for
    // sending, but text only and with the record saved.
    bool canScheduleDraft() const;
    // The attachments of the loaded transcript in order, each id once.
    std::vector<ConversationAttachment> attachments() const;
    // The paths the edit tools of the loaded transcript named, as the tools
    // gave them, in transcript order, each once.
    std::vector<std::string> touchedFiles() const;

    // A role's defaults become the conversation's model settings.
    void apply(const AgentDefaults &defaults);

    // Published fields.
    const Conversation &record() const { return m_record; }
    void setRecord(Conversation value);
    // The entries as published, shared, for a view that keeps them: each
    // publication makes new ones only of the entries from its first change
    // on. They are held once, however many read them.
    SharedEntriesView entries() const { return SharedEntriesView(m_sharedEntries); }
    const SharedTranscriptEntries &sharedEntries() const { return m_sharedEntries; }
    // Counted up at each publication of the entries.
    std::uint64_t entriesRevision() const { return m_entriesRevision; }
    // How many leading entries the published list shares with the one of
    // `revision`: all of them when that is the list published now, and
    // none when it is older than the one before.
    std::size_t entriesChangedSince(std::uint64_t revision) const;
    const std::optional<std::vector<ConversationTask>> &codexPlan() const { return m_codexPlan; }
    void setCodexPlan(std::optional<std::vector<ConversationTask>> value);
    const std::optional<std::string> &codexPlanExplanation() const { return m_codexPlanExplanation; }
    void setCodexPlanExplanation(std::optional<std::string> value);
    const std::string &draft() const { return m_draft; }
    void setDraft(std::string value);
    // Counts the draft's assignments, so a view can tell the draft it set
    // itself from a newer one without comparing the whole text.
    std::uint64_t draftRevision() const { return m_draftRevision; }
    const std::vector<ConversationAttachment> &stagedAttachments() const { return m_stagedAttachments; }
    void setStagedAttachments(std::vector<ConversationAttachment> value);
    const std::vector<StoredComposerAttachment> &missingDraftAttachments() const { return m_missingDraftAttachments; }
    void setMissingDraftAttachments(std::vector<StoredComposerAttachment> value);
    const std::optional<std::string> &localStateError() const { return m_localStateError; }
    void setLocalStateError(std::optional<std::string> value);
    int stagingAttachments() const { return m_stagingAttachments; }
    void setStagingAttachments(int value);
    // The draft's saved attachments whose files are still being read back.
    // While there are any they count as one attachment being staged, so the
    // draft cannot be sent without them.
    const std::vector<StoredComposerAttachment> &restoringDraftAttachments() const
    {
        return m_restoringDraftAttachments;
    }
    void setRestoringDraftAttachments(std::vector<StoredComposerAttachment> references);
    const std::set<std::string> &dispatching() const { return m_dispatching; }
    void setDispatching(std::set<std::string> value);
    const ClaudeActivity &claudeActivity() const { return m_claudeActivity; }
    void setClaudeActivity(ClaudeActivity value);
    const std::vector<OutgoingMessage> &outgoing() const { return m_outgoing; }
    void setOutgoing(std::vector<OutgoingMessage> value);
    const std::optional<std::string> &turnID() const { return m_turnID; }
    void setTurnID(std::optional<std::string> value);
    const std::set<std::string> &activeCommands() const { return m_activeCommands; }
    void setActiveCommands(std::set<std::string> value);
    bool interrupted() const { return m_interrupted; }
    void setInterrupted(bool value);
    const std::optional<std::string> &error() const { return m_error; }
    void setError(std::optional<std::string> value);
    const std::optional<std::string> &notice() const { return m_notice; }
    void setNotice(std::optional<std::string> value);
    const std::optional<std::string> &codexRetry() const { return m_codexRetry; }
    void setCodexRetry(std::optional<std::string> value);
    bool needsAttention() const { return m_needsAttention; }
    void setNeedsAttention(bool value);
    const Approvals &approvals() const { return m_approvals; }
    void setApprovals(Approvals value);
    const std::optional<QUuid> &selectedApprovalID() const { return m_selectedApprovalID; }
    void setSelectedApprovalID(std::optional<QUuid> value);
    const std::set<QUuid> &respondingApprovals() const { return m_respondingApprovals; }
    void setRespondingApprovals(std::set<QUuid> value);
    const std::vector<std::string> &galleryHoldingQuestions() const { return m_galleryHoldingQuestions; }
    void setGalleryHoldingQuestions(std::vector<std::string> value);
    const std::string &model() const { return m_model; }
    void setModel(std::string value);
    const std::vector<ModelChoice> &models() const { return m_models; }
    void setModels(std::vector<ModelChoice> value);
    const std::map<std::string, std::vector<std::string>> &modelEfforts() const { return m_modelEfforts; }
    void setModelEfforts(std::map<std::string, std::vector<std::string>> value);
    const std::string &effort() const { return m_effort; }
    void setEffort(std::string value);
    const std::string &permissionMode() const { return m_permissionMode; }
    void setPermissionMode(std::string value);
    const std::vector<JSONValue> &commands() const { return m_commands; }
    void setCommands(std::vector<JSONValue> value);
    const std::string &connection() const { return m_connection; }
    void setConnection(std::string value);
    bool loadingHistory() const { return m_loadingHistory; }
    void setLoadingHistory(bool value);
    const std::optional<std::string> &historyIssue() const { return m_historyIssue; }
    void setHistoryIssue(std::optional<std::string> value);
    bool historyReloadRequired() const { return m_historyReloadRequired; }
    void setHistoryReloadRequired(bool value);
    bool forking() const { return m_forking; }
    void setForking(bool value);
    const std::optional<std::string> &forkError() const { return m_forkError; }
    void setForkError(std::optional<std::string> value);
    const std::optional<std::string> &historyActionError() const { return m_historyActionError; }
    void setHistoryActionError(std::optional<std::string> value);
    bool needsRecordSave() const { return m_needsRecordSave; }
    void setNeedsRecordSave(bool value);
    const std::optional<std::string> &activitySaveError() const { return m_activitySaveError; }
    void setActivitySaveError(std::optional<std::string> value);
    const std::optional<std::string> &contextError() const { return m_contextError; }
    void setContextError(std::optional<std::string> value);
    bool loadingContext() const { return m_loadingContext; }
    void setLoadingContext(bool value);

    // Unpublished state the agent client and the local-state layer keep.
    std::map<std::string, std::vector<StoredComposerAttachment>> missingSentAttachments;
    std::map<std::string, std::vector<ConversationAttachment>> sentAttachments;
    bool localStateUnreadable = false;
    bool localStateDirty = false;
    bool changingLocalState = false;
    // The saved attachments of the messages in flight whose files are still
    // being read back, by message id, and the number of the last restore
    // that began reading the saved attachments.
    std::map<std::string, std::vector<StoredComposerAttachment>> restoringSentAttachments;
    std::uint64_t savedAttachmentRestores = 0;
    // The local state's writes run in the background: the number of the
    // last one queued and of the last one whose outcome was taken in, and
    // the count of changes reported, so that a write clears the dirty mark
    // only when it holds the newest state.
    struct LocalStateWriteCounts {
        std::uint64_t queued = 0;
        std::uint64_t settled = 0;
        std::uint64_t changes = 0;
    };
    LocalStateWriteCounts localStateWrites;
    LocalStateReport localStateChanged;
    std::set<QUuid> readingSurfaces;
    std::set<std::string> seenReplyCompletions;
    std::set<std::string> closedCodexRequestIDs;
    std::optional<std::string> accountRefusal;
    std::set<std::string> retiredCodexTurnIDs;
    // The Codex items whose text streams in and has not completed: what a
    // retried request of the model leaves unfinished.
    std::set<std::string> streamingCodexItems;
    // Compaction, in memory only: after a restart nothing is pending and no
    // compaction time is known.
    std::optional<CompactionReason> compactionPending;
    std::optional<std::string> compactionMessageID;
    std::optional<Date> compactedAt;
    TimerHandle idleCompaction;
    // Ends the compaction turn, landed at a time or not at all. A landed
    // limit compaction stays pending, so no second one starts, until a
    // context report shows usage below the limit.
    void settleCompaction(std::optional<Date> landedAt);
    std::optional<std::string> latestCodexTurnID;
    bool cancelRequested = false;
    int stopRevision = 0;
    int contentRevision = 0;
    int historyRevision = 0;
    std::set<std::string> completedTurnIDs;
    std::optional<std::string> lastDispatchID;
    // The turn Quorl sent to set the agent to work (a role's opening, a
    // document's brief or the working out of its criteria), kept until a
    // turn of the agent completes, so that one that failed can go again as
    // it went. In memory only: after a restart nothing is known to have
    // failed.
    std::optional<DispatchRequest> unansweredOpening;
    // The kept turn went once more, from Start again.
    bool openingSentAgain = false;
    // The failure Start again was pressed on.
    std::optional<std::string> failureStartedAgainFrom;
    // A message whose send ended without the agent's word that it arrived:
    // what it was, the error that said so and whether its draft was given
    // back, so that the agent's later answer to it can settle all three.
    // In memory only: after a restart the saved history tells.
    struct UnconfirmedSend {
        DispatchRequest request;
        std::string error;
        bool draftRestored = false;
    };
    std::map<std::string, UnconfirmedSend> unconfirmedSends;

    // The agent client's send chain: the latest send, which the next one
    // awaits before it goes out.
    std::shared_ptr<ConnectionStart> operation;

    // Saved history, context summary and token usage.
    const std::optional<ContextSnapshot> &contextSnapshot() const { return m_contextSnapshot; }
    void setContextSnapshot(std::optional<ContextSnapshot> value);
    const std::optional<CodexUsage> &codexUsage() const { return m_codexUsage; }
    void setCodexUsage(std::optional<CodexUsage> value);
    const std::optional<PromptCacheState> &promptCache() const { return m_promptCache; }
    void setPromptCache(std::optional<PromptCacheState> value);
    // Which of the conversation's messages Quorl wrote itself, with their
    // senders, in the order sent: the saved history reads them as the
    // person's. Kept with the local state; nothing shows the list itself.
    const QuorlSenders &quorlSenders() const { return m_quorlSenders; }
    void setQuorlSenders(QuorlSenders value);
    // How full the context window is, 0 to 1, from the source of the
    // conversation's back-end.
    std::optional<double> contextFraction() const;
    // One usage per agent message of the transcript: the last one reported
    // for each message id, at the place of the id's first report.
    std::vector<TranscriptUsage> reportedUsage() const;
    // The reported usage summed; none while nothing reported any.
    std::optional<TokenUsage> tokenTotals() const;
    // The share of prompt tokens read from the cache.
    std::optional<double> cacheHitRate() const;
    // The Codex history behind the shown transcript; none for Claude.
    std::optional<CodexHistory> codexHistory;
    // Forgets the live turn, delivery and usage state once the history was
    // replaced, keeping only the messages the person may still recover.
    void resetAfterHistoryChange();
    // What the inspector's Claude tab counts: open to-dos, background tasks
    // and foreground commands, whichever agent runs the conversation.
    int claudeCount() const;

    // The working entries, which the next publication publishes. An entry
    // left as it was since the last one is the published entry itself.
    SharedEntriesView pendingEntries() const { return SharedEntriesView(m_pendingEntries); }
    bool publicationPending() const { return m_publishTask.isActive(); }

Q_SIGNALS:
    // The history was replaced: whatever shows the transcript forgets its
    // reading place, selection and opened groups.
    void historyReset();

private:
    void report(bool immediate);
    // Whether any entry of these ids was in the working transcript.
    bool erasePending(const std::set<std::string> &ids);
    void schedulePublication();
    void publishEntries();
    // The working entry at `index`, to be changed: copied first while a
    // publication shares it.
    TranscriptEntry &changing(std::size_t index);
    // The first working entry of `id`, or the end.
    SharedTranscriptEntries::const_iterator findPending(const std::string &id) const;

    Clock &m_clock;
    QUuid m_id;
    Conversation m_record;
    SharedTranscriptEntries m_sharedEntries;
    // The working entries, shared with the published list until they
    // change, so that publishing copies no entry: a 50 MB reply is held
    // once, not once more for the working list. Each is made changeable
    // (see changing()).
    SharedTranscriptEntries m_pendingEntries;
    // From which entry the pending list differs from the published one.
    std::size_t m_pendingChangedFrom = SIZE_MAX;
    std::uint64_t m_entriesRevision = 0;
    // From which entry the last publication changed the list before it.
    std::size_t m_entriesChangedFrom = 0;
    TimerHandle m_publishTask;
    std::optional<std::vector<ConversationTask>> m_codexPlan;
    std::optional<std::string> m_codexPlanExplanation;
    std::string m_draft;
    std::uint64_t m_draftRevision = 0;
    std::vector<ConversationAttachment> m_stagedAttachments;
    std::vector<StoredComposerAttachment> m_missingDraftAttachments;
    std::optional<std::string> m_localStateError;
    int m_stagingAttachments = 0;
    std::vector<StoredComposerAttachment> m_restoringDraftAttachments;
    std::set<std::string> m_dispatching;
    ClaudeActivity m_claudeActivity;
    std::vector<OutgoingMessage> m_outgoing;
    std::optional<std::string> m_turnID;
    std::set<std::string> m_activeCommands;
    bool m_interrupted = false;
    std::optional<std::string> m_error;
    std::optional<std::string> m_notice;
    std::optional<std::string> m_codexRetry;
    bool m_needsAttention = false;
    Approvals m_approvals;
    std::optional<QUuid> m_selectedApprovalID;
    std::set<QUuid> m_respondingApprovals;
    std::vector<std::string> m_galleryHoldingQuestions;
    std::string m_model;
    std::vector<ModelChoice> m_models;
    std::map<std::string, std::vector<std::string>> m_modelEfforts;
    std::string m_effort;
    std::string m_permissionMode = "bypassPermissions";
    std::vector<JSONValue> m_commands;
    std::string m_connection = "Not connected";
    bool m_loadingHistory = false;
    std::optional<std::string> m_historyIssue;
    bool m_historyReloadRequired = false;
    bool m_forking = false;
    std::optional<std::string> m_forkError;
    std::optional<std::string> m_historyActionError;
    bool m_needsRecordSave = false;
    std::optional<std::string> m_activitySaveError;
    std::optional<std::string> m_contextError;
    bool m_loadingContext = false;
    std::optional<ContextSnapshot> m_contextSnapshot;
    std::optional<CodexUsage> m_codexUsage;
    std::optional<PromptCacheState> m_promptCache;
    QuorlSenders m_quorlSenders;
};

// The runtime a Claude bridge notification is about: its "conversationId"
// is the runtime's id in upper-case UUID text, compared exactly.
std::shared_ptr<ConversationRuntime> runtimeForClaudeNotification(const RuntimeList &runtimes, const JSONValue &params);

// The "text" strings of a list of content blocks, in order.
std::vector<std::string> textParts(const JSONValue &blocks);
// The strings among a list's elements, in order.
std::vector<std::string> stringElements(const JSONValue &list);

} // namespace quorl
