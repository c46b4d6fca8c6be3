#include "app/conversations/conversation_runtime.h"

#include "app/agents/claude_notifications.h"
#include "app/app_settings.h"
#include "app/conversations/attachment_lists.h"
#include "conversations/transcript/transcript_entry.h"
#include "conversations/usage/usage_shares.h"
#include "core/json/state_json.h"
#include "core/text/blank_trimming.h"

#include <algorithm>

namespace quorl {
namespace {

bool waitsOnlyForOptionalCodexQuestions(const Approvals &approvals)
{
    return std::all_of(approvals.begin(), approvals.end(), [](const Approval &approval) {
        return approval.codexQuestions && !approval.codexQuestions->isBlocking;
    });
}

} // namespace

ConversationRuntime::ConversationRuntime(Conversation record, Clock &clock)
    : m_clock(clock), m_id(record.id), m_record(std::move(record))
{
}

ConversationRuntime::~ConversationRuntime() = default;

SharedTranscriptEntries::const_iterator ConversationRuntime::findPending(const std::string &id) const
{
    return std::find_if(m_pendingEntries.begin(), m_pendingEntries.end(),
                        [&](const SharedTranscriptEntry &entry) { return entry->id == id; });
}

TranscriptEntry &ConversationRuntime::changing(std::size_t index)
{
    SharedTranscriptEntry &entry = m_pendingEntries[index];
    // Nobody but a publication shares a working entry, and the published
    // one stays as it was.
    if (entry.use_count() > 1)
        entry = std::make_shared<TranscriptEntry>(*entry);
    // Every working entry is made as a changeable one, below and above, so
    // changing the one nobody else holds is sound.
    return const_cast<TranscriptEntry &>(*entry);
}

void ConversationRuntime::put(const std::string &id, const std::string &role, const std::string &text, bool append,
                              const std::optional<std::vector<ConversationTask>> &checklist)
{
    ++contentRevision;
    const auto index = std::size_t(findPending(id) - m_pendingEntries.begin());
    m_pendingChangedFrom = std::min(m_pendingChangedFrom, index);
    if (index < m_pendingEntries.size()) {
        TranscriptEntry &found = changing(index);
        found.role = role;
        found.checklist = checklist;
        // Appended in place: a streamed reply grows by many small deltas,
        // and copying it whole for each one made the stream quadratic.
        if (append)
            found.text += text;
        else
            found.text = text;
    } else {
        auto entry = std::make_shared<TranscriptEntry>();
        entry->id = id;
        entry->role = role;
        entry->text = text;
        entry->checklist = checklist;
        m_pendingEntries.push_back(std::move(entry));
    }
    schedulePublication();
}

void ConversationRuntime::put(TranscriptEntry entry)
{
    ++contentRevision;
    showQuorlSender(entry, m_quorlSenders);
    const auto index = std::size_t(findPending(entry.id) - m_pendingEntries.begin());
    m_pendingChangedFrom = std::min(m_pendingChangedFrom, index);
    if (index < m_pendingEntries.size()) {
        // Given up rather than copied into: a copy of a long reply's text
        // would be made, only to replace it.
        m_pendingEntries[index] = std::make_shared<TranscriptEntry>(std::move(entry));
    } else {
        m_pendingEntries.push_back(std::make_shared<TranscriptEntry>(std::move(entry)));
    }
    schedulePublication();
}

void ConversationRuntime::schedulePublication()
{
    if (m_publishTask.isActive())
        return;
    // The handle belongs to the runtime, so the publication cannot outlive
    // it.
    m_publishTask = m_clock.schedule(publicationDelay, [this] {
        TimerHandle finished = std::move(m_publishTask);
        publishEntries();
    });
}

void ConversationRuntime::publishEntries()
{
    // The working entries are published as they are, shared; the list is
    // made again only from the first change on, so a long conversation is
    // not gone through at every streamed word.
    const std::size_t from = std::min({m_pendingChangedFrom, m_sharedEntries.size(), m_pendingEntries.size()});
    Q_EMIT willChange();
    m_sharedEntries.resize(from);
    m_sharedEntries.insert(m_sharedEntries.end(), m_pendingEntries.begin() + std::ptrdiff_t(from),
                           m_pendingEntries.end());
    ++m_entriesRevision;
    m_entriesChangedFrom = from;
    m_pendingChangedFrom = SIZE_MAX;
}

std::size_t ConversationRuntime::entriesChangedSince(std::uint64_t revision) const
{
    if (revision == m_entriesRevision)
        return m_sharedEntries.size();
    return revision + 1 == m_entriesRevision ? m_entriesChangedFrom : 0;
}

void ConversationRuntime::replace(const TranscriptEntries &entries)
{
    m_publishTask.cancel();
    m_pendingEntries.clear();
    m_pendingEntries.reserve(entries.size());
    for (const TranscriptEntry &entry : entries)
        m_pendingEntries.push_back(std::make_shared<TranscriptEntry>(entry));
    m_pendingChangedFrom = 0;
    publishEntries();
}

const TranscriptEntry *ConversationRuntime::pendingEntry(const std::string &id) const
{
    const auto found = findPending(id);
    return found == m_pendingEntries.end() ? nullptr : found->get();
}

bool ConversationRuntime::isNewOrChanged(const TranscriptEntry &built) const
{
    const TranscriptEntry *current = pendingEntry(built.id);
    if (!current)
        return true;
    // Compared as it would be put: a message of Quorl's shows under its
    // sender, not as the person's it is reported as.
    if (built.role == "You" && current->role != "You") {
        TranscriptEntry shown = built;
        showQuorlSender(shown, m_quorlSenders);
        return !(*current == shown);
    }
    return !(*current == built);
}

void ConversationRuntime::appendStreamingText(const std::string &delta)
{
    put(streamingEntryID, "Assistant", delta, true, std::nullopt);
}

bool ConversationRuntime::erasePending(const std::set<std::string> &ids)
{
    const auto among = [&](const SharedTranscriptEntry &entry) { return ids.contains(entry->id); };
    const auto first = std::find_if(m_pendingEntries.begin(), m_pendingEntries.end(), among);
    if (first == m_pendingEntries.end())
        return false;
    m_pendingChangedFrom = std::min(m_pendingChangedFrom, std::size_t(first - m_pendingEntries.begin()));
    m_pendingEntries.erase(std::remove_if(first, m_pendingEntries.end(), among), m_pendingEntries.end());
    return true;
}

void ConversationRuntime::drop(const std::set<std::string> &ids)
{
    if (!erasePending(ids))
        return;
    ++contentRevision;
    schedulePublication();
}

void ConversationRuntime::putBridgeEvent(const JSONValue &event, const TranscriptEntries &built)
{
    const auto type = event["type"].string();
    if (type == "user")
        if (const auto uuid = event["uuid"].string(); uuid && tracks(*uuid))
            delivery(*uuid, OutgoingMessage::State::consumed);
    // The entries put next count as the event's one change.
    if (type == "assistant" && isTopLevelClaudeEvent(event) && !built.empty())
        erasePending({streamingEntryID});
    for (const TranscriptEntry &entry : built)
        if (entry.role != "You" || !tracks(entry.id))
            put(entry);
}

bool ConversationRuntime::tracks(const std::string &messageID) const
{
    return std::any_of(m_outgoing.begin(), m_outgoing.end(),
                       [&](const OutgoingMessage &message) { return message.id == messageID; });
}

void ConversationRuntime::delivery(const std::string &id, OutgoingMessage::State state)
{
    using State = OutgoingMessage::State;
    const auto found = std::find_if(m_outgoing.begin(), m_outgoing.end(),
                                    [&](const OutgoingMessage &message) { return message.id == id; });
    if (found == m_outgoing.end())
        return;
    const State current = found->state;
    if (current == State::completed || current == State::cancelled)
        return;
    if (current == State::consumed && (state == State::sending || state == State::accepted || state == State::unknown))
        return;
    // The agent calls the command of a turn that failed after it took the
    // message cancelled: the message was delivered, and nothing was
    // cancelled; the turn's error says what went wrong.
    if (current == State::consumed && state == State::cancelled)
        state = State::completed;
    std::vector<OutgoingMessage> changed = m_outgoing;
    OutgoingMessage &message = changed[static_cast<std::size_t>(found - m_outgoing.begin())];
    message.state = state;
    const OutgoingMessage settled = message;
    assign(m_outgoing, std::move(changed));
    report(true);
    put(settled.id, settled.label(), settled.text, false, std::nullopt);
}

void ConversationRuntime::setReading(bool reading, const QUuid &surface)
{
    if (!reading) {
        readingSurfaces.erase(surface);
        return;
    }
    readingSurfaces.insert(surface);
    if (m_needsAttention)
        setNeedsAttention(false);
}

void ConversationRuntime::replyCompleted(const std::optional<std::string> &id)
{
    unansweredOpening.reset();
    if (id && !seenReplyCompletions.insert(*id).second)
        return;
    setNeedsAttention(readingSurfaces.empty());
}

bool ConversationRuntime::hasApproval(const JSONValue &requestID) const
{
    return std::any_of(m_approvals.begin(), m_approvals.end(),
                       [&](const Approval &approval) { return approval.standsFor(requestID); });
}

void ConversationRuntime::resolveApprovals(const JSONValue &requestID)
{
    Approvals remaining;
    for (const Approval &approval : m_approvals)
        if (!approval.standsFor(requestID))
            remaining.push_back(approval);
    setApprovals(std::move(remaining));
}

QuestionDraft ConversationRuntime::questionDraft(const QUuid &approval) const
{
    for (const Approval &candidate : m_approvals)
        if (candidate.id == approval)
            return candidate.draft;
    return {};
}

void ConversationRuntime::setQuestionDraft(const QUuid &approval, const QuestionDraft &draft)
{
    const auto found = std::find_if(m_approvals.begin(), m_approvals.end(),
                                    [&](const Approval &candidate) { return candidate.id == approval; });
    if (found == m_approvals.end())
        return;
    Approvals changed = m_approvals;
    changed[static_cast<std::size_t>(found - m_approvals.begin())].draft = draft;
    setApprovals(std::move(changed));
}

const Approval *ConversationRuntime::selectedApproval() const
{
    if (m_approvals.empty())
        return nullptr;
    if (m_selectedApprovalID)
        for (const Approval &approval : m_approvals)
            if (approval.id == *m_selectedApprovalID)
                return &approval;
    return &m_approvals.front();
}

std::optional<std::vector<ConversationTask>> ConversationRuntime::checklist() const
{
    if (m_record.provider != Provider::claude)
        return m_codexPlan;
    const SharedEntriesView published = entries();
    for (auto entry = published.rbegin(); entry != published.rend(); ++entry)
        if (entry->checklist)
            return entry->checklist;
    return std::nullopt;
}

std::optional<std::string> ConversationRuntime::lastRequest() const
{
    if (!m_outgoing.empty())
        return m_outgoing.back().text;
    const SharedEntriesView published = entries();
    for (auto entry = published.rbegin(); entry != published.rend(); ++entry)
        if (entry->role == "user")
            return entry->text;
    return std::nullopt;
}

bool ConversationRuntime::busy() const
{
    return !m_dispatching.empty() || m_turnID || m_claudeActivity.working();
}

std::optional<std::string> ConversationRuntime::startFailure() const
{
    if (!unansweredOpening || busy())
        return std::nullopt;
    return m_error;
}

bool ConversationRuntime::startingAgain() const
{
    return unansweredOpening && openingSentAgain && !m_error && busy();
}

bool ConversationRuntime::failedAgainAlike() const
{
    return openingSentAgain && failureStartedAgainFrom && startFailure() == failureStartedAgainFrom;
}

std::string ConversationRuntime::activityLabel() const
{
    if (m_error)
        return m_interrupted ? "Work interrupted" : "Error";
    Approvals waiting;
    std::copy_if(m_approvals.begin(), m_approvals.end(), std::back_inserter(waiting),
                 [](const Approval &approval) { return !approval.heldBy; });
    if (!waiting.empty())
        return waitsOnlyForOptionalCodexQuestions(waiting) ? "Question \u2014 answer or continue" : "Waiting for you";
    if (!m_approvals.empty())
        return "Waiting for " + *m_approvals.front().heldBy;
    if (m_codexRetry)
        return "Provider retrying";
    if (m_claudeActivity.loopState == "requires_action")
        return "Waiting for you";
    if (m_turnID || m_claudeActivity.foreground())
        return m_activeCommands.empty() ? "Agent working" : "Running script";
    if (!m_claudeActivity.tasks.empty()) {
        std::vector<std::string> texts;
        for (const auto &[id, text] : m_claudeActivity.tasks)
            texts.push_back(text);
        std::sort(texts.begin(), texts.end());
        std::string label = "Background work: ";
        for (std::size_t index = 0; index < texts.size(); ++index)
            label += (index ? ", " : "") + texts[index];
        return label;
    }
    if (!m_dispatching.empty())
        return "Sending";
    if (!m_claudeActivity.pending.empty())
        return "Awaiting agent";
    if (m_interrupted)
        return "Work interrupted";
    if (m_needsAttention)
        return "Unread reply";
    return "Idle";
}

void ConversationRuntime::apply(const AgentDefaults &defaults)
{
    setModel(defaults.model);
    setEffort(defaults.effort);
    setPermissionMode(defaults.permissions);
}

void ConversationRuntime::report(bool immediate)
{
    if (localStateChanged)
        localStateChanged(immediate);
}

bool ConversationRuntime::canSubmitDraft() const
{
    if (m_forking || m_historyReloadRequired || localStateUnreadable || !m_missingDraftAttachments.empty()
        || m_stagingAttachments != 0)
        return false;
    if (!isBlankText(m_draft))
        return true;
    return !m_stagedAttachments.empty();
}

bool ConversationRuntime::canScheduleDraft() const
{
    return canSubmitDraft() && !m_needsRecordSave && m_stagedAttachments.empty()
           && !isBlankText(m_draft);
}

namespace {

template<typename Attachment>
const std::vector<Attachment> &entryOf(const std::map<std::string, std::vector<Attachment>> &lists,
                                       const std::string &id)
{
    static const std::vector<Attachment> none;
    const auto found = lists.find(id);
    return found == lists.end() ? none : found->second;
}

} // namespace

void ConversationRuntime::restoreOutgoing(const PersonDraftText &message)
{
    // The card may have been built from a copy that has since settled.
    const auto current = std::find_if(m_outgoing.begin(), m_outgoing.end(),
                                      [&](const OutgoingMessage &sent) { return sent.id == message.messageID(); });
    if (current == m_outgoing.end() || !current->recoverable())
        return;
    if (m_draft != message.text())
        setDraft(m_draft.empty() ? message.text() : m_draft + "\n\n" + message.text());
    // Attachments still being read back join the draft's own being read and
    // arrive with them; until then the draft cannot be sent without them, and
    // the saved draft lists them at once.
    if (const auto reading = restoringSentAttachments.find(message.messageID());
        reading != restoringSentAttachments.end()) {
        setRestoringDraftAttachments(appendingNew(m_restoringDraftAttachments, reading->second));
        report(true);
        return;
    }
    setStagedAttachments(appendingNew(m_stagedAttachments, entryOf(sentAttachments, message.messageID())));
    setMissingDraftAttachments(
        appendingNew(m_missingDraftAttachments, entryOf(missingSentAttachments, message.messageID())));
}

std::vector<ConversationAttachment> ConversationRuntime::attachments() const
{
    std::vector<ConversationAttachment> result;
    std::set<std::string> seen;
    for (const TranscriptEntry &entry : entries())
        for (const ConversationAttachment &attachment : entry.attachments)
            if (seen.insert(attachment.id).second)
                result.push_back(attachment);
    return result;
}

std::vector<std::string> ConversationRuntime::touchedFiles() const
{
    static const std::set<std::string> editTools{"Edit", "Write", "MultiEdit", "NotebookEdit"};
    std::vector<std::string> result;
    std::set<std::string> seen;
    auto add = [&](const std::string &path) {
        if (!path.empty() && seen.insert(path).second)
            result.push_back(path);
    };
    for (const TranscriptEntry &entry : entries()) {
        if (!entry.tool)
            continue;
        const TranscriptTool &tool = *entry.tool;
        if (!tool.changedPaths.empty()) {
            for (const std::string &path : tool.changedPaths)
                add(path);
            continue;
        }
        if (!editTools.contains(tool.name))
            continue;
        std::optional<std::string> path = tool.input["file_path"].string();
        if (!path)
            path = tool.input["notebook_path"].string();
        if (path)
            add(*path);
    }
    return result;
}

void ConversationRuntime::setDraft(std::string value)
{
    assign(m_draft, std::move(value));
    ++m_draftRevision;
    report(false);
}

void ConversationRuntime::setStagedAttachments(std::vector<ConversationAttachment> value)
{
    assign(m_stagedAttachments, std::move(value));
    report(true);
}

void ConversationRuntime::setMissingDraftAttachments(std::vector<StoredComposerAttachment> value)
{
    assign(m_missingDraftAttachments, std::move(value));
    report(true);
}

void ConversationRuntime::setOutgoing(std::vector<OutgoingMessage> value)
{
    assign(m_outgoing, std::move(value));
    report(true);
}

void ConversationRuntime::setModel(std::string value)
{
    assign(m_model, std::move(value));
    report(true);
}

void ConversationRuntime::setEffort(std::string value)
{
    assign(m_effort, std::move(value));
    report(true);
}

void ConversationRuntime::setPermissionMode(std::string value)
{
    assign(m_permissionMode, std::move(value));
    report(true);
}

void ConversationRuntime::setHistoryReloadRequired(bool value)
{
    assign(m_historyReloadRequired, value);
    report(true);
}

void ConversationRuntime::setContextSnapshot(std::optional<ContextSnapshot> value)
{
    assign(m_contextSnapshot, std::move(value));
    report(false);
}

void ConversationRuntime::setCodexUsage(std::optional<CodexUsage> value)
{
    assign(m_codexUsage, std::move(value));
    report(false);
}

void ConversationRuntime::settleCompaction(std::optional<Date> landedAt)
{
    compactionMessageID.reset();
    if (landedAt)
        compactedAt = landedAt;
    if (!landedAt || !compactionPending || compactionPending->kind != CompactionReason::Kind::limit)
        compactionPending.reset();
}

void ConversationRuntime::setPromptCache(std::optional<PromptCacheState> value)
{
    assign(m_promptCache, std::move(value));
    report(false);
}

void ConversationRuntime::setQuorlSenders(QuorlSenders value)
{
    if (value == m_quorlSenders)
        return;
    m_quorlSenders = std::move(value);
    report(false);
}

std::optional<double> ConversationRuntime::contextFraction() const
{
    return quorl::contextFraction(m_record.provider, m_contextSnapshot, m_codexUsage);
}

std::vector<TranscriptUsage> ConversationRuntime::reportedUsage() const
{
    std::vector<TranscriptUsage> result;
    std::map<std::string, std::size_t> places;
    for (const TranscriptEntry &entry : entries()) {
        if (!entry.usage)
            continue;
        const auto [place, added] = places.try_emplace(entry.usage->messageID, result.size());
        if (added)
            result.push_back(*entry.usage);
        else
            result[place->second] = *entry.usage;
    }
    return result;
}

std::optional<TokenUsage> ConversationRuntime::tokenTotals() const
{
    std::vector<TokenUsage> usages;
    for (const TranscriptUsage &usage : reportedUsage())
        usages.push_back(usage.tokens);
    return TokenUsage::total(usages);
}

std::optional<double> ConversationRuntime::cacheHitRate() const
{
    return quorl::cacheHitRate(m_record.provider, tokenTotals(), m_codexUsage);
}

void ConversationRuntime::resetAfterHistoryChange()
{
    std::vector<OutgoingMessage> kept;
    for (const OutgoingMessage &message : m_outgoing)
        if (message.state == OutgoingMessage::State::rejected || message.state == OutgoingMessage::State::unknown)
            kept.push_back(message);
    std::erase_if(sentAttachments, [&kept](const auto &sent) {
        return std::none_of(kept.begin(), kept.end(),
                            [&sent](const OutgoingMessage &message) { return message.id == sent.first; });
    });
    setOutgoing(std::move(kept));
    setTurnID(std::nullopt);
    setActiveCommands({});
    setClaudeActivity(ClaudeActivity());
    setContextSnapshot(std::nullopt);
    setCodexUsage(std::nullopt);
    setPromptCache(std::nullopt);
    latestCodexTurnID.reset();
    // Reset in place: moving an empty checklist in trips a false warning.
    Q_EMIT willChange();
    m_codexPlan.reset();
    setCodexPlanExplanation(std::nullopt);
    setCodexRetry(std::nullopt);
    setContextError(std::nullopt);
    setError(std::nullopt);
    setNeedsAttention(false);
    setInterrupted(false);
    cancelRequested = false;
    Q_EMIT historyReset();
}

int ConversationRuntime::claudeCount() const
{
    int count = 0;
    if (const auto tasks = checklist())
        count += int(std::count_if(tasks->begin(), tasks->end(), [](const ConversationTask &task) {
            return task.status != ConversationTask::Status::completed;
        }));
    return count + int(m_claudeActivity.tasks.size()) + int(m_activeCommands.size());
}

std::shared_ptr<ConversationRuntime> runtimeForClaudeNotification(const RuntimeList &runtimes, const JSONValue &params)
{
    const auto conversation = params["conversationId"].string();
    if (!conversation)
        return nullptr;
    for (const auto &runtime : runtimes)
        if (uppercaseUUID(runtime->id()) == *conversation)
            return runtime;
    return nullptr;
}

std::vector<std::string> textParts(const JSONValue &blocks)
{
    std::vector<std::string> parts;
    for (const JSONValue &block : blocks.array())
        if (auto text = block["text"].string())
            parts.push_back(std::move(*text));
    return parts;
}

std::vector<std::string> stringElements(const JSONValue &list)
{
    std::vector<std::string> elements;
    for (const JSONValue &element : list.array())
        if (auto text = element.string())
            elements.push_back(std::move(*text));
    return elements;
}

} // namespace quorl
