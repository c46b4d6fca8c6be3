#include "agent_peer_fixture.h"
#include "app/conversations/history_loading.h"
#include "conversations/transcript/transcript_entry.h"
#include "core/conversations/conversation_repository.h"
#include "core/time/internet_date.h"
#include "support/json_value_printer.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::FakeReaction;

constexpr const char *nothingSaved =
    "The provider returned no saved messages for this conversation. Its history may be unavailable or empty.";
constexpr const char *nothingSavedStillShown =
    "The provider returned no saved messages. Previously loaded messages are still shown.";

JSONValue assistant(const std::string &uuid, const std::string &text, const std::string &extra = {})
{
    return JSONValue::decode(R"({"type": "assistant", "uuid": ")" + uuid + R"(", "message": {"content": )"
                             + JSONValue(text).encode() + "}" + (extra.empty() ? "" : ", " + extra) + "}");
}

JSONValue messages(std::vector<JSONValue> list)
{
    return JSONValue::makeObject({{"messages", JSONValue(JSONValue::Array(std::move(list)))}});
}

JSONValue codexTurn(const std::string &id, const std::string &status, const std::string &text)
{
    return JSONValue::makeObject(
        {{"id", id},
         {"status", status},
         {"itemsView", "full"},
         {"items", JSONValue::makeArray({JSONValue::makeObject(
                       {{"type", "agentMessage"}, {"id", "item-" + id}, {"text", text}})})}});
}

TranscriptEntry loadedEntry(std::string id, std::string text)
{
    TranscriptEntry made;
    made.id = std::move(id);
    made.role = "Assistant";
    made.text = std::move(text);
    return made;
}

std::optional<TranscriptCheckpoint> checkpointOf(const TranscriptEntries &entries, const std::string &id)
{
    for (const TranscriptEntry &shown : entries)
        if (shown.id == id)
            return shown.checkpoint;
    ADD_FAILURE() << "no entry " << id;
    return std::nullopt;
}

std::vector<std::string> idsOf(const TranscriptEntries &entries)
{
    std::vector<std::string> ids;
    for (const TranscriptEntry &shown : entries)
        ids.push_back(shown.id);
    return ids;
}

class HistoryLoadingTest : public ::testing::Test {
protected:
    testing::AgentPeerFixture peers;
};

TEST_F(HistoryLoadingTest, ClaudeHistoryReplacesTheTranscriptWithCheckpointsOfMainThreadMessages)
{
    peers.bridge.on("session/read",
                    FakeReaction::reply(messages({
                        assistant("sub", "helper says", R"("parent_tool_use_id": "toolu_1")"),
                        assistant("M1", "first", R"("session_id": "S1", "timestamp": "2026-03-05T14:07:09.250Z")"),
                        assistant("other", "elsewhere", R"("session_id": "S0")"),
                        assistant("M2", "second", R"("parent_tool_use_id": null, "timestamp": "2026-03-05T14:08:00Z")"),
                    })));
    const auto runtime = peers.conversation(Provider::claude, "S1");
    runtime->put(loadedEntry("M1", "fir"));
    runtime->setHistoryIssue("old issue");
    testing::runTask(loadHistory(peers.model(), runtime, false));

    EXPECT_EQ(peers.bridge.onlyParams("session/read"),
              JSONValue::makeObject({{"sessionId", "S1"}, {"cwd", peers.project.string()}}));
    EXPECT_EQ(idsOf(runtime->entries()), (std::vector<std::string>{"sub", "M1", "other", "M2"}));
    EXPECT_EQ(checkpointOf(runtime->entries(), "sub"), std::nullopt);
    EXPECT_EQ(checkpointOf(runtime->entries(), "M1"),
              (TranscriptCheckpoint{"M1", std::nullopt, TranscriptCheckpoint::Unit::message}));
    EXPECT_EQ(checkpointOf(runtime->entries(), "other"), std::nullopt);
    EXPECT_EQ(checkpointOf(runtime->entries(), "M2"),
              (TranscriptCheckpoint{"M2", "M1", TranscriptCheckpoint::Unit::message}));
    EXPECT_EQ(runtime->historyIssue(), std::nullopt);
    EXPECT_EQ(runtime->codexHistory, std::nullopt);
    EXPECT_EQ(runtime->record().lastActivity, parseInternetDate("2026-03-05T14:08:00Z"));
}

// Along the saved history the cache notes come out as they did live, each
// before its message with the message's cut point; the conversation's own
// cache state is not the walk's.
TEST_F(HistoryLoadingTest, ClaudeHistoryNotesEachCooledCacheAndLeavesTheLiveCacheAlone)
{
    const auto usage = [](int written) {
        return R"("usage": {"input_tokens": 5, "cache_read_input_tokens": 0, "cache_creation_input_tokens": )"
               + std::to_string(written) + "}";
    };
    const auto turn = [&](const std::string &uuid, const std::string &timestamp, int written) {
        return JSONValue::decode(R"({"type": "assistant", "uuid": ")" + uuid + R"(", "timestamp": ")" + timestamp
                                 + R"(", "message": {"id": "msg-)" + uuid + R"(", "content": "reply", )"
                                 + usage(written) + "}}");
    };
    peers.bridge.on("session/read", FakeReaction::reply(messages({
                                        turn("M1", "2026-03-05T14:00:00Z", 120'000),
                                        // Warm still: nothing to note.
                                        turn("M2", "2026-03-05T14:04:00Z", 12'000),
                                        // Six minutes after the previous request.
                                        turn("M3", "2026-03-05T14:10:00Z", 156'000),
                                    })));
    const auto runtime = peers.conversation(Provider::claude, "S1");
    const PromptCacheState live{"msg-live", peers.base.clock.now(), 3600, 42};
    runtime->setPromptCache(live);
    testing::runTask(loadHistory(peers.model(), runtime, false));

    EXPECT_EQ(idsOf(runtime->entries()), (std::vector<std::string>{"M1", "M2", "cache-cooled:msg-M3", "M3"}));
    const TranscriptEntry &note = runtime->entries()[2];
    EXPECT_EQ(note.role, "Cache cooled");
    EXPECT_EQ(note.text, "Resent 156k tokens: the cache had cooled.");
    EXPECT_EQ(note.checkpoint, (TranscriptCheckpoint{"M3", "M2", TranscriptCheckpoint::Unit::message}));
    EXPECT_EQ(runtime->promptCache(), live);
}

TEST_F(HistoryLoadingTest, LiveEntriesTheSavedHistoryLacksKeepAnAutomaticLoadFromReplacingThem)
{
    struct Case {
        const char *name;
        TranscriptEntry live;
        bool explicitReload;
        bool replaced;
    };
    const std::vector<Case> cases{
        {"streamed prefix", loadedEntry("M1", "Hel"), false, true},
        {"text not a prefix", loadedEntry("M1", "Bye"), false, false},
        {"entry missing", loadedEntry("streaming", "Hel"), false, false},
        {"entry missing, explicit", loadedEntry("streaming", "Hel"), true, true},
    };
    peers.bridge.on("session/read", FakeReaction::reply(messages({assistant("M1", "Hello")})));
    for (const Case &test : cases) {
        const auto runtime = peers.conversation(Provider::claude, "S1");
        runtime->put(test.live);
        runtime->setHistoryIssue("old issue");
        testing::runTask(loadHistory(peers.model(), runtime, test.explicitReload));
        const std::string shownID = test.replaced ? "M1" : test.live.id;
        ASSERT_EQ(runtime->pendingEntries().size(), 1u) << test.name;
        EXPECT_EQ(runtime->pendingEntries()[0].id, shownID) << test.name;
        EXPECT_EQ(runtime->pendingEntries()[0].text, test.replaced ? "Hello" : test.live.text) << test.name;
        EXPECT_EQ(runtime->historyIssue(), std::nullopt) << test.name;
    }
}

// A long conversation is loaded again at the end of every turn. Telling
// whether the live entries are all in the saved history compared every
// entry with every other, which froze the window for many seconds at each
// turn of a conversation of tens of thousands of entries; the saved
// entries are now found by id.
TEST_F(HistoryLoadingTest, ALongLiveTranscriptIsCheckedAgainstItsWholeHistory)
{
    constexpr int count = 30'000;
    std::vector<JSONValue> saved;
    TranscriptEntries live;
    for (int index = 0; index < count; ++index) {
        const std::string id = "M" + std::to_string(index);
        saved.push_back(assistant(id, "reply " + std::to_string(index)));
        live.push_back(loadedEntry(id, "reply"));
    }
    // The last live entry has streamed more than was saved: no replacement.
    live.back().text = "reply " + std::to_string(count - 1) + " and more";
    peers.bridge.on("session/read", FakeReaction::reply(messages(std::move(saved))));
    const auto runtime = peers.conversation(Provider::claude, "S1");
    runtime->replace(live);

    testing::runTask(loadHistory(peers.model(), runtime, false));
    EXPECT_EQ(runtime->pendingEntries().back().text, live.back().text);

    live.back().text = "reply";
    runtime->replace(live);
    testing::runTask(loadHistory(peers.model(), runtime, false));
    EXPECT_EQ(runtime->pendingEntries().size(), std::size_t(count));
    EXPECT_EQ(runtime->pendingEntries().front().text, "reply 0");
}

TEST_F(HistoryLoadingTest, AnswersThatArriveAfterTheConversationMovedAreDropped)
{
    struct Case {
        const char *name;
        std::function<void(ConversationRuntime &)> meanwhile;
    };
    const std::vector<Case> cases{
        {"live transcript changed", [](ConversationRuntime &runtime) { runtime.put(loadedEntry("live", "streaming")); }},
        {"history changed", [](ConversationRuntime &runtime) { ++runtime.historyRevision; }},
        {"session changed",
         [](ConversationRuntime &runtime) {
             Conversation record = runtime.record();
             record.sessionID = "S2";
             runtime.setRecord(record);
         }},
        {"conversation busy", [](ConversationRuntime &runtime) { runtime.setDispatching({"message"}); }},
    };
    peers.bridge.on("session/read", FakeReaction::reply(messages({assistant("M1", "Hello")})));
    for (const Case &test : cases) {
        const auto runtime = peers.conversation(Provider::claude, "S1");
        auto load = loadHistory(peers.model(), runtime, true);
        test.meanwhile(*runtime);
        EXPECT_EQ(peers.failureOf(std::move(load)), "") << test.name;
        for (const TranscriptEntry &shown : runtime->pendingEntries())
            EXPECT_NE(shown.id, "M1") << test.name;
        EXPECT_EQ(runtime->historyIssue(), std::nullopt) << test.name;
    }
}

TEST_F(HistoryLoadingTest, AFailedLoadRecordsItsSentenceUnlessItIsStale)
{
    peers.bridge.on("session/read", FakeReaction::reply(JSONValue::makeObject({{"messages", "none"}})));
    const auto runtime = peers.conversation(Provider::claude, "S1");
    runtime->put(loadedEntry("live", "kept"));
    EXPECT_EQ(peers.failureOf(loadHistory(peers.model(), runtime, true)),
              "The provider returned an incomplete history response.");
    EXPECT_EQ(runtime->historyIssue(),
              "Saved history could not be loaded. The provider returned an incomplete history response.");
    EXPECT_EQ(idsOf(runtime->pendingEntries()), (std::vector<std::string>{"live"}));

    const auto stale = peers.conversation(Provider::claude, "S1");
    auto load = loadHistory(peers.model(), stale, true);
    ++stale->historyRevision;
    EXPECT_EQ(peers.failureOf(std::move(load)), "The provider returned an incomplete history response.");
    EXPECT_EQ(stale->historyIssue(), std::nullopt);
}

TEST_F(HistoryLoadingTest, NothingSavedKeepsOrEmptiesTheTranscriptWithTheMatchingIssue)
{
    peers.bridge.on("session/read", FakeReaction::reply(messages({})));
    struct Case {
        const char *name;
        bool liveEntry;
        bool explicitReload;
        bool emptied;
        const char *issue;
    };
    const std::vector<Case> cases{
        {"automatic, empty transcript", false, false, true, nothingSaved},
        {"automatic, transcript shown", true, false, false, nothingSavedStillShown},
        {"explicit", true, true, true, nothingSaved},
    };
    for (const Case &test : cases) {
        const auto runtime = peers.conversation(Provider::claude, "S1");
        if (test.liveEntry)
            runtime->replace({loadedEntry("shown", "earlier")});
        testing::runTask(loadHistory(peers.model(), runtime, test.explicitReload));
        EXPECT_EQ(runtime->entries().empty(), test.emptied) << test.name;
        EXPECT_EQ(runtime->historyIssue(), test.issue) << test.name;
    }
}

TEST_F(HistoryLoadingTest, TheReloadMarkerMakesAnyLoadReplaceTheTranscriptAndSavesAtOnce)
{
    peers.bridge.on("session/read", FakeReaction::reply(messages({})));
    const auto runtime = peers.conversation(Provider::claude, "S1");
    runtime->setHistoryReloadRequired(true);
    runtime->put(loadedEntry("live", "not saved anywhere"));
    runtime->setHistoryIssue("Reload saved history to confirm the previous history change before sending.");
    runtime->setHistoryActionError("earlier failure");
    std::vector<bool> saves;
    runtime->localStateChanged = [&saves](bool immediate) { saves.push_back(immediate); };
    testing::runTask(loadHistory(peers.model(), runtime, false));

    EXPECT_TRUE(runtime->entries().empty());
    EXPECT_TRUE(runtime->pendingEntries().empty());
    EXPECT_FALSE(runtime->historyReloadRequired());
    EXPECT_EQ(runtime->historyIssue(), std::nullopt);
    EXPECT_EQ(runtime->historyActionError(), std::nullopt);
    ASSERT_FALSE(saves.empty());
    EXPECT_TRUE(saves.back());
}

JSONValue userEvent(const std::string &uuid, const std::string &content)
{
    return JSONValue::decode(R"({"type": "user", "uuid": ")" + uuid + R"(", "message": {"role": "user", "content": )"
                             + content + "}}");
}

std::vector<std::string> rolesOf(const TranscriptEntries &entries)
{
    std::vector<std::string> roles;
    for (const TranscriptEntry &shown : entries)
        roles.push_back(shown.id + " " + shown.role);
    return roles;
}

// The agents save Quorl's own messages as the person's. Read again, they
// show under the senders kept for them, every part of one, while the
// person's message stays "You" and a Quorl envelope keeps its own row; the
// kept senders shrink to what the history holds and what is on its way.
TEST_F(HistoryLoadingTest, QuorlsOwnMessagesReadAgainShowUnderTheirSenders)
{
    peers.bridge.on(
        "session/read",
        FakeReaction::reply(messages({
            userEvent("Q1", R"([{"type": "text", "text": "You are the developer."}, {"type": "image"}])"),
            assistant("A1", "Reading."),
            userEvent("P1", R"("And the lexer.")"),
            userEvent("Q3", R"("Compact the conversation.")"),
            userEvent("E1", JSONValue("<quorl-agent-message from=\"quorl\" kind=\"gate\" title=\"Quorl\">\nGo on.\n"
                                      "</quorl-agent-message>")
                                .encode()),
        })));
    peers.codex.on("thread/read",
                   FakeReaction::reply(JSONValue::decode(R"({"thread": {"id": "T1", "status": {"type": "idle"}, "turns": [
                       {"id": "U1", "status": "completed", "items": [
                           {"type": "userMessage", "id": "item-1", "clientId": "Q1", "content": [{"type": "text", "text": "Resume."}]},
                           {"type": "userMessage", "id": "item-2", "clientId": "P1", "content": [{"type": "text", "text": "Thanks."}]},
                           {"type": "agentMessage", "id": "item-3", "text": "Done."}]}]}})")));
    const QuorlSenders kept{{"Q0", "Quorl"}, {"Q1", "Quorl"}, {"Q2", "Quorl"}, {"Q3", "Compact"}, {"E1", "Quorl"}};

    const auto claude = peers.conversation(Provider::claude, "S1");
    claude->setQuorlSenders(kept);
    // Still on its way: the saved history cannot hold it yet.
    claude->setOutgoing({{"Q2", "Open the story.", OutgoingMessage::State::sending, "Quorl"}});
    testing::runTask(loadHistory(peers.model(), claude, true));
    EXPECT_EQ(rolesOf(claude->entries()),
              (std::vector<std::string>{"Q1 Quorl", "Q1:attachment:1 Quorl", "A1 Assistant", "P1 You", "Q3 Compact",
                                        "E1 Quorl notice"}));
    EXPECT_EQ(claude->quorlSenders(),
              (QuorlSenders{{"Q1", "Quorl"}, {"Q2", "Quorl"}, {"Q3", "Compact"}, {"E1", "Quorl"}}));

    const auto codex = peers.conversation(Provider::codex, "T1");
    codex->setQuorlSenders(kept);
    testing::runTask(loadHistory(peers.model(), codex, true));
    EXPECT_EQ(rolesOf(codex->entries()), (std::vector<std::string>{"Q1 Quorl", "P1 You", "item-3 Assistant"}));
    EXPECT_EQ(codex->quorlSenders(), (QuorlSenders{{"Q1", "Quorl"}}));
}

TEST_F(HistoryLoadingTest, PagedCodexHistoryGivesTurnCheckpointsOnlyToEndedTurns)
{
    peers.codex
        .on("thread/read", FakeReaction::reply(JSONValue::decode(
                               R"({"thread": {"id": "T1", "historyMode": "paginated", "status": {"type": "idle"},
                                   "updatedAt": 1800000000}})")))
        .on("thread/turns/list",
            FakeReaction::reply(JSONValue::makeObject(
                {{"data",
                  JSONValue::makeArray({codexTurn("U1", "completed", "one"), codexTurn("U2", "inProgress", "two")})},
                 {"nextCursor", "c1"}})))
        .on("thread/turns/list",
            FakeReaction::reply(JSONValue::makeObject(
                {{"data", JSONValue::makeArray({codexTurn("U3", "failed", "three")})}, {"nextCursor", nullptr}})));
    const auto runtime = peers.conversation(Provider::codex, "T1");
    runtime->setHistoryReloadRequired(true);
    runtime->retiredCodexTurnIDs = {"U3", "U9"};
    testing::runTask(loadHistory(peers.model(), runtime, false));

    EXPECT_EQ(idsOf(runtime->entries()), (std::vector<std::string>{"item-U1", "item-U2", "item-U3"}));
    EXPECT_EQ(checkpointOf(runtime->entries(), "item-U1"),
              (TranscriptCheckpoint{"U1", std::nullopt, TranscriptCheckpoint::Unit::turn}));
    EXPECT_EQ(checkpointOf(runtime->entries(), "item-U2"), std::nullopt);
    EXPECT_EQ(checkpointOf(runtime->entries(), "item-U3"),
              (TranscriptCheckpoint{"U3", "U2", TranscriptCheckpoint::Unit::turn}));
    ASSERT_TRUE(runtime->codexHistory);
    EXPECT_EQ(runtime->codexHistory->turnIDs(), (std::vector<std::string>{"U1", "U2", "U3"}));
    EXPECT_EQ(runtime->retiredCodexTurnIDs, (std::set<std::string>{"U9"}));
    EXPECT_FALSE(runtime->historyReloadRequired());
    EXPECT_EQ(runtime->record().lastActivity, Date(std::chrono::seconds(1800000000)));
    EXPECT_EQ(peers.codex.received("thread/turns/list").size(), 2u);
}

TEST_F(HistoryLoadingTest, ACodexUpdateTimeNoDateHoldsLeavesTheLastActivityAlone)
{
    for (const char *updatedAt : {"1e300", "1.8e12"}) {
        SCOPED_TRACE(updatedAt);
        const JSONValue thread = JSONValue::decode(
            std::string(R"({"thread": {"id": "T1", "status": {"type": "idle"}, "updatedAt": )") + updatedAt
            + R"(, "turns": [)" + codexTurn("U1", "completed", "one").encode() + "]}}");
        peers.codex.on("thread/read", FakeReaction::reply(thread)).on("thread/read", FakeReaction::reply(thread));
        const auto runtime = peers.conversation(Provider::codex, "T1");
        testing::runTask(loadHistory(peers.model(), runtime, true));
        EXPECT_EQ(idsOf(runtime->entries()), std::vector<std::string>{"item-U1"});
        EXPECT_EQ(runtime->record().lastActivity, std::nullopt);
    }
}

TEST_F(HistoryLoadingTest, AnEmptyPagedCodexThreadIsNewOnlyToAnExplicitReload)
{
    peers.codex
        .on("thread/read", FakeReaction::reply(JSONValue::decode(
                               R"({"thread": {"id": "T1", "historyMode": "paginated", "status": {"type": "idle"}}})")))
        .on("thread/turns/list", FakeReaction::reply(JSONValue::decode(R"({"data": [], "nextCursor": null})")));
    const auto explicitly = peers.conversation(Provider::codex, "T1");
    explicitly->replace({loadedEntry("shown", "earlier")});
    testing::runTask(loadHistory(peers.model(), explicitly, true));
    EXPECT_TRUE(explicitly->entries().empty());
    EXPECT_EQ(explicitly->historyIssue(), std::nullopt);
    ASSERT_TRUE(explicitly->codexHistory);

    const auto automatically = peers.conversation(Provider::codex, "T1");
    automatically->replace({loadedEntry("shown", "earlier")});
    testing::runTask(loadHistory(peers.model(), automatically, false));
    EXPECT_EQ(idsOf(automatically->entries()), (std::vector<std::string>{"shown"}));
    EXPECT_EQ(automatically->historyIssue(), nothingSavedStillShown);
    EXPECT_EQ(automatically->codexHistory, std::nullopt);
}

TEST_F(HistoryLoadingTest, NoSessionOrARunningForkLeavesTheConversationAlone)
{
    const auto unsaved = peers.conversation(Provider::claude, std::nullopt);
    testing::runTask(loadHistory(peers.model(), unsaved, true));
    EXPECT_EQ(unsaved->historyRevision, 0);

    const auto forking = peers.conversation(Provider::claude, "S1");
    forking->setForking(true);
    testing::runTask(loadHistory(peers.model(), forking, false));
    EXPECT_EQ(forking->historyRevision, 0);
    EXPECT_TRUE(peers.bridge.received("session/read").empty());
}

TEST(ConversationActivity, ALoadedDateIsWrittenAboutASecondLaterOnceAndNeverGoesBack)
{
    testing::AgentPeerFixture peers;
    const Conversation saved = peers.base.saveConversation(peers.project.string(), "Plan");
    const auto runtime = peers.model().runtime(saved.id);
    ASSERT_TRUE(runtime);
    const auto stored = [&peers, &saved] {
        for (const Conversation &record : ConversationRepository(peers.base.state / "quorl.sqlite").all())
            if (record.id == saved.id)
                return record.lastActivity;
        return std::optional<Date>();
    };
    const Date first = peers.base.clock.now() + std::chrono::minutes(1);
    peers.model().noteActivity(*runtime, first, false);
    peers.model().noteActivity(*runtime, first + std::chrono::seconds(2), false);
    peers.model().noteActivity(*runtime, first, false);
    EXPECT_EQ(runtime->record().lastActivity, first + std::chrono::seconds(2));
    EXPECT_EQ(stored(), std::nullopt);
    peers.base.clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(stored(), first + std::chrono::seconds(2));

    peers.model().noteActivity(*runtime, first + std::chrono::seconds(5), true);
    EXPECT_EQ(stored(), first + std::chrono::seconds(5));
}

} // namespace
} // namespace quorl
