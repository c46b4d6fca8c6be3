#include "app/conversations/history_loading.h"

#include "app/agents/claude_bridge_requests.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/conversation_recency.h"
#include "conversations/transcript/claude_transcript.h"
#include "conversations/transcript/codex_transcript.h"
#include "conversations/transcript/quorl_senders.h"
#include "conversations/usage/prompt_cache_note.h"
#include "core/quorl_error.h"
#include "core/rpc/rpc_connection.h"
#include "core/time/unix_seconds.h"

#include <QPointer>

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace quorl {
namespace {

constexpr const char *incompleteHistory = "The provider returned an incomplete history response.";
constexpr const char *nothingSaved =
    "The provider returned no saved messages for this conversation. Its history may be unavailable or empty.";
constexpr const char *nothingSavedStillShown =
    "The provider returned no saved messages. Previously loaded messages are still shown.";
constexpr const char *loadFailed = "Saved history could not be loaded. ";

// What one load read, before it is checked against what changed meanwhile.
struct LoadedHistory {
    TranscriptEntries entries;
    // Only for Codex.
    std::optional<CodexHistory> codex;
    std::optional<Date> updated;
};

void setCheckpoint(TranscriptEntries &entries, std::size_t from, const std::optional<TranscriptCheckpoint> &checkpoint)
{
    for (std::size_t index = from; index < entries.size(); ++index)
        entries[index].checkpoint = checkpoint;
}

LoadedHistory codexEntries(CodexHistory history, const std::filesystem::path &attachmentsDirectory)
{
    LoadedHistory loaded;
    if (const auto seconds = history.thread["updatedAt"].number(); seconds && *seconds > 0)
        loaded.updated = dateFromUnixSeconds(*seconds);
    std::optional<std::string> previous;
    for (const JSONValue &turn : history.turns) {
        std::optional<TranscriptCheckpoint> checkpoint;
        if (const auto id = turn["id"].string(); id && !id->empty()) {
            checkpoint = TranscriptCheckpoint{*id, previous, TranscriptCheckpoint::Unit::turn};
            previous = id;
        }
        const std::size_t first = loaded.entries.size();
        for (const JSONValue &item : turn["items"].array())
            if (auto entry = CodexTranscript::entry(item, attachmentsDirectory))
                loaded.entries.push_back(std::move(*entry));
        // A turn still running may change; its entries get no cut point yet.
        if (CodexHistory::ended(turn))
            setCheckpoint(loaded.entries, first, checkpoint);
    }
    loaded.codex = std::move(history);
    return loaded;
}

// The cache notes are worked out along the walk; the walk's own cache
// state is then dropped, the live one stays the conversation's.
LoadedHistory claudeEntries(const JSONValue &reply, const std::string &session, Date now)
{
    const JSONValue &messages = reply["messages"];
    if (messages.kind() != JSONValue::Kind::array)
        throw QuorlError(incompleteHistory);
    LoadedHistory loaded;
    std::optional<std::string> previous;
    std::optional<PromptCacheState> cache;
    for (const JSONValue &message : messages.array()) {
        const auto at = ConversationRecency::timestamp(message["timestamp"]);
        if (at && (!loaded.updated || *at > *loaded.updated))
            loaded.updated = at;
        // Only the main thread's messages of this very session are points a
        // roll-back or fork can cut at.
        std::optional<TranscriptCheckpoint> checkpoint;
        const auto otherSession = message["session_id"].string();
        const auto uuid = message["uuid"].string();
        if (message["parent_tool_use_id"].isNull() && !(otherSession && *otherSession != session) && uuid
            && !uuid->empty()) {
            checkpoint = TranscriptCheckpoint{*uuid, previous, TranscriptCheckpoint::Unit::message};
            previous = uuid;
        }
        const std::size_t first = loaded.entries.size();
        if (auto note = PromptCacheNote::note(message, cache, now))
            loaded.entries.push_back(std::move(*note));
        if (auto observed = PromptCacheState::observing(message, cache, now))
            cache = std::move(observed);
        for (TranscriptEntry &entry : ClaudeTranscript::entries(message))
            loaded.entries.push_back(std::move(entry));
        setCheckpoint(loaded.entries, first, checkpoint);
    }
    loaded.entries = ClaudeTranscript::settled(std::move(loaded.entries));
    return loaded;
}

// Whether every live entry is in the loaded history, at least as far as it
// has streamed, with the same checklist. The loaded entries are found by
// id, so a long transcript costs its length, not its length squared.
bool coversLiveEntries(const TranscriptEntries &loaded, SharedEntriesView live)
{
    std::unordered_multimap<std::string_view, const TranscriptEntry *> byID;
    byID.reserve(loaded.size());
    for (const TranscriptEntry &entry : loaded)
        byID.emplace(entry.id, &entry);
    for (const TranscriptEntry &shown : live) {
        const auto [first, last] = byID.equal_range(shown.id);
        const bool covered = std::any_of(first, last, [&shown](const auto &candidate) {
            const TranscriptEntry &entry = *candidate.second;
            return entry.text.starts_with(shown.text) && entry.checklist == shown.checklist;
        });
        if (!covered)
            return false;
    }
    return true;
}

// What the shown history holds of Quorl's own messages is kept, and what
// is still on its way; the rest went with the history (a roll-back, a
// compaction), so the list never outgrows the conversation.
void keepShownQuorlSenders(ConversationRuntime &runtime, const QuorlSenders &held)
{
    std::unordered_set<std::string_view> shown;
    for (const QuorlSender &message : held)
        shown.insert(message.messageID);
    QuorlSenders kept;
    for (const QuorlSender &message : runtime.quorlSenders())
        if (shown.contains(message.messageID) || runtime.tracks(message.messageID))
            kept.push_back(message);
    runtime.setQuorlSenders(std::move(kept));
}

// The first load after an unconfirmed history change shows whatever the
// back-end holds now, live entries or not.
void applyAfterHistoryChange(ConversationRuntime &runtime, LoadedHistory loaded, const QuorlSenders &held)
{
    runtime.resetAfterHistoryChange();
    runtime.replace(loaded.entries);
    if (!loaded.entries.empty())
        keepShownQuorlSenders(runtime, held);
    if (loaded.codex)
        for (const std::string &turn : loaded.codex->turnIDs())
            runtime.retiredCodexTurnIDs.erase(turn);
    runtime.codexHistory = std::move(loaded.codex);
    runtime.setHistoryReloadRequired(false);
    runtime.setHistoryIssue(std::nullopt);
    runtime.setHistoryActionError(std::nullopt);
}

void apply(AppModel &model, ConversationRuntime &runtime, LoadedHistory loaded, bool explicitReload)
{
    // Quorl's own messages show under their senders, as they did live.
    const QuorlSenders held = showQuorlSenders(loaded.entries, runtime.quorlSenders());
    if (loaded.updated)
        model.noteActivity(runtime, *loaded.updated, false);
    if (runtime.historyReloadRequired()) {
        applyAfterHistoryChange(runtime, std::move(loaded), held);
        return;
    }
    if (!loaded.entries.empty()) {
        runtime.setHistoryIssue(std::nullopt);
        if (!explicitReload && !coversLiveEntries(loaded.entries, runtime.pendingEntries()))
            return;
        runtime.replace(loaded.entries);
        runtime.codexHistory = std::move(loaded.codex);
        keepShownQuorlSenders(runtime, held);
        return;
    }
    if (explicitReload) {
        runtime.replace({});
        // A paged thread with no turns yet is simply new, not lost.
        const bool emptyPagedThread = loaded.codex && loaded.codex->thread["historyMode"].string() == "paginated"
                                      && loaded.codex->turns.empty();
        runtime.codexHistory = std::move(loaded.codex);
        if (emptyPagedThread) {
            runtime.setHistoryIssue(std::nullopt);
            return;
        }
    }
    runtime.setHistoryIssue(std::string(runtime.entries().empty() ? nothingSaved : nothingSavedStillShown));
}

} // namespace

QCoro::Task<void> loadHistory(AppModel &model, std::shared_ptr<ConversationRuntime> runtime, bool explicitReload)
{
    const std::optional<std::string> session = runtime->record().sessionID;
    if (!session || (runtime->forking() && !explicitReload))
        co_return;
    const int contentRevision = runtime->contentRevision;
    const int historyRevision = ++runtime->historyRevision;
    const bool claude = runtime->record().provider == Provider::claude;
    const auto current = [&runtime, &session, contentRevision, historyRevision] {
        return runtime->record().sessionID == session && runtime->contentRevision == contentRevision
               && runtime->historyRevision == historyRevision;
    };
    QPointer<AppModel> self(&model);
    LoadedHistory loaded;
    try {
        if (claude) {
            const JSONValue reply = co_await sendRequest(
                model.claude(), ClaudeBridgeRequests::sessionRead(*session, runtime->record().project));
            if (!self)
                co_return;
            loaded = claudeEntries(reply, *session, self->services().clock.now());
        } else {
            CodexHistory history = co_await CodexHistory::read(model.codex(), *session);
            if (!self)
                co_return;
            loaded = codexEntries(std::move(history), self->attachmentsDirectory());
        }
    } catch (...) {
        if (current())
            runtime->setHistoryIssue(loadFailed + errorDescription(std::current_exception()));
        throw;
    }
    if (!self || runtime->busy() || !current())
        co_return;
    apply(*self, *runtime, std::move(loaded), explicitReload);
}

} // namespace quorl
