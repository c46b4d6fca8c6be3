#include "agent_peer_fixture.h"
#include "app/conversations/conversation_history_selection.h"
#include "app/conversations/history_loading.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/conversation_permissions.h"
#include "core/conversations/conversation_repository.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"
#include "core/rpc/rpc_connection.h"
#include "core/scheduled/scheduled_message.h"
#include "support/json_value_printer.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <functional>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace quorl {
namespace {

using testing::FakeReaction;
using testing::signedInCodexAccount;

using Fork = std::shared_ptr<ConversationRuntime>;

constexpr const char *identity =
    "Fork not confirmed: The provider did not confirm a new session identity. No automatic retry was made.";

TranscriptEntry forkEntry(const std::string &id, const std::string &through, std::optional<std::string> before)
{
    TranscriptEntry made;
    made.id = id;
    made.role = "Assistant";
    made.text = "said " + id;
    made.checkpoint = TranscriptCheckpoint{through, std::move(before), TranscriptCheckpoint::Unit::message};
    return made;
}

// Two saved messages, the second shown as two entries.
TranscriptEntries savedHistory()
{
    return {forkEntry("a", "M1", std::nullopt), forkEntry("b", "M2", "M1"), forkEntry("c", "M2", "M1")};
}

JSONValue claudeMessages()
{
    return JSONValue::decode(
        R"({"messages": [{"type": "assistant", "uuid": "M1", "message": {"content": "copied"}}]})");
}

JSONValue codexThread(const std::string &id)
{
    return JSONValue::makeObject(
        {{"thread", JSONValue::makeObject({{"id", id}, {"historyMode", "paginated"},
                                           {"status", JSONValue::makeObject({{"type", "idle"}})}})}});
}

JSONValue codexTurns()
{
    return JSONValue::decode(R"({"data": [{"id": "U1", "status": "completed", "itemsView": "full",
        "items": [{"type": "agentMessage", "id": "item-U1", "text": "copied"}]}], "nextCursor": null})");
}

class ConversationForkTest : public ::testing::Test {
protected:
    // A developer's listed conversation on session S1 (Claude) or T1
    // (Codex), with a draft, model settings and its saved history shown.
    std::shared_ptr<ConversationRuntime> source(Provider provider)
    {
        auto runtime = peers.conversation(provider, provider == Provider::claude ? "S1" : "T1");
        Conversation record = runtime->record();
        record.title = "Plan";
        record.role = ConversationRole::developer;
        record.subject = AgentToolSubject{"story", "b5f4c1e2"};
        record.document = "patterns/x.md";
        runtime->setRecord(record);
        runtime->setModels({ModelChoice{"m-fast", "Fast"}, ModelChoice{"m-deep", "Deep"}});
        runtime->setModelEfforts({{"m-deep", {"low", "high"}}});
        runtime->setModel("m-deep");
        runtime->setEffort("high");
        runtime->setPermissionMode("default");
        runtime->setCommands({JSONValue::makeObject({{"name", "review"}})});
        runtime->replace(savedHistory());
        peers.model().shared().setConversations({runtime});
        runtime->setDraft("keep me");
        return runtime;
    }
    void scriptConfirmingPeers()
    {
        peers.bridge.on("session/fork", FakeReaction::reply(JSONValue::makeObject({{"sessionId", "S2"}})))
            .on("session/read", FakeReaction::reply(claudeMessages()));
        peers.codex.on("account/read", FakeReaction::reply(signedInCodexAccount()))
            .on("thread/fork", FakeReaction::reply(codexThread("T2")))
            .on("thread/read", FakeReaction::reply(codexThread("T2")))
            .on("thread/turns/list", FakeReaction::reply(codexTurns()));
    }
    Fork fork(const std::shared_ptr<ConversationRuntime> &runtime,
              std::optional<ConversationHistorySelection> selection = std::nullopt, bool preview = false)
    {
        return testing::runTask(peers.model().forkConversation(runtime, preview, std::move(selection)));
    }
    std::vector<Conversation> saved() const
    {
        return ConversationRepository(peers.base.state / "quorl.sqlite").all();
    }
    std::vector<JSONValue> forkRequests() const
    {
        std::vector<JSONValue> sent = peers.bridge.received("session/fork");
        for (JSONValue &request : peers.codex.received("thread/fork"))
            sent.push_back(std::move(request));
        return sent;
    }

    testing::AgentPeerFixture peers;
};

TEST_F(ConversationForkTest, EachRefusalSaysWhyAndAsksNoBackEnd)
{
    constexpr const char *pending = "Save the native record and reload history before making another fork.";
    constexpr const char *working = "Wait for current work and requests to finish before forking.";
    constexpr const char *nothing = "There is no saved conversation to fork.";
    constexpr const char *changed = "The saved history changed. Choose the message again.";
    struct Case {
        const char *name;
        std::function<void(ConversationRuntime &)> prepare;
        bool preview = false;
        // Made from the conversation before `prepare` changes it.
        std::optional<ConversationHistoryAction> chosen;
        std::optional<std::string> sentence;
    };
    const std::vector<Case> cases{
        {"record save pending", [](ConversationRuntime &r) { r.setNeedsRecordSave(true); }, false, {}, pending},
        {"reload pending", [](ConversationRuntime &r) { r.setHistoryReloadRequired(true); }, false, {}, pending},
        {"sending", [](ConversationRuntime &r) { r.setDispatching({"m1"}); }, false, {}, working},
        {"turn running", [](ConversationRuntime &r) { r.setTurnID("turn-1"); }, false, {}, working},
        {"loading history", [](ConversationRuntime &r) { r.setLoadingHistory(true); }, false, {}, working},
        {"approval waiting", [](ConversationRuntime &r) { r.setApprovals({Approval{}}); }, false, {}, working},
        {"no session",
         [](ConversationRuntime &r) {
             Conversation record = r.record();
             record.sessionID.reset();
             r.setRecord(record);
         },
         false, {}, nothing},
        {"sample fork in the real application", [](ConversationRuntime &) {}, true, {}, nothing},
        {"history moved on since the choice", [](ConversationRuntime &r) { r.replace({}); }, false,
         ConversationHistoryAction::fork, changed},
        {"a roll-back choice", [](ConversationRuntime &) {}, false, ConversationHistoryAction::rollback, changed},
    };
    for (Provider provider : {Provider::claude, Provider::codex}) {
        for (const Case &test : cases) {
            const std::string name = std::string(title(provider)) + ": " + test.name;
            const auto runtime = source(provider);
            std::optional<ConversationHistorySelection> selection;
            if (test.chosen)
                selection = ConversationHistorySelection::make(*test.chosen, runtime->entries()[1], *runtime);
            test.prepare(*runtime);
            runtime->setForkError("an earlier failure");
            EXPECT_EQ(fork(runtime, selection, test.preview), nullptr) << name;
            EXPECT_EQ(runtime->forkError(), test.sentence) << name;
            EXPECT_FALSE(runtime->forking()) << name;
            EXPECT_EQ(peers.model().conversations().size(), 1u) << name;
        }
        // A fork already running is refused without a word.
        const auto running = source(provider);
        running->setForking(true);
        running->setForkError("kept");
        EXPECT_EQ(fork(running), nullptr);
        EXPECT_TRUE(running->forking());
        EXPECT_EQ(running->forkError(), "kept");
    }
    EXPECT_TRUE(forkRequests().empty());
    EXPECT_TRUE(peers.codex.received("account/read").empty());
}

TEST_F(ConversationForkTest, WithoutConversationStorageNothingIsForked)
{
    // A folder where the list's file belongs: nothing can open it.
    std::filesystem::create_directories(peers.base.state / "quorl.sqlite");
    ASSERT_EQ(peers.model().repository(), nullptr);
    const auto runtime = source(Provider::claude);
    EXPECT_EQ(fork(runtime), nullptr);
    EXPECT_EQ(runtime->forkError(), "Native conversation storage is unavailable.");
    EXPECT_TRUE(forkRequests().empty());
}

TEST_F(ConversationForkTest, AConfirmedForkIsListedFirstAsAnAdHocCopyWithItsHistoryLoaded)
{
    scriptConfirmingPeers();
    for (Provider provider : {Provider::claude, Provider::codex}) {
        const std::string name(title(provider));
        const auto runtime = source(provider);
        const std::string newSession = provider == Provider::claude ? "S2" : "T2";
        const Fork made = fork(runtime);
        ASSERT_NE(made, nullptr) << name;

        EXPECT_EQ(peers.model().conversations().front(), made) << name;
        const Conversation &record = made->record();
        EXPECT_NE(record.id, runtime->id()) << name;
        EXPECT_EQ(record.provider, provider) << name;
        EXPECT_EQ(record.sessionID, newSession) << name;
        EXPECT_EQ(record.project, peers.project.string()) << name;
        EXPECT_EQ(record.title, "Plan (fork)") << name;
        EXPECT_EQ(record.created, peers.base.clock.now()) << name;
        EXPECT_EQ(record.forkedFrom, runtime->id()) << name;
        EXPECT_EQ(record.role, ConversationRole::adhoc) << name;
        EXPECT_EQ(record.subject, std::nullopt) << name;
        EXPECT_EQ(record.document, std::nullopt) << name;
        EXPECT_EQ(record.lastActivity, std::nullopt) << name;
        EXPECT_EQ(made->model(), "m-deep") << name;
        EXPECT_EQ(made->effort(), "high") << name;
        EXPECT_EQ(made->permissionMode(), "default") << name;
        EXPECT_EQ(made->models(), runtime->models()) << name;
        EXPECT_EQ(made->modelEfforts(), runtime->modelEfforts()) << name;
        EXPECT_EQ(made->commands(), runtime->commands()) << name;
        EXPECT_EQ(made->draft(), "") << name;
        EXPECT_EQ(made->connection(), provider == Provider::claude ? "Saved conversation" : "Subscription connected")
            << name;
        ASSERT_EQ(made->pendingEntries().size(), 1u) << name;
        EXPECT_EQ(made->pendingEntries()[0].text, "copied") << name;
        EXPECT_FALSE(made->needsRecordSave()) << name;

        const std::vector<Conversation> stored = saved();
        EXPECT_NE(std::find(stored.begin(), stored.end(), record), stored.end()) << name;
        EXPECT_FALSE(runtime->forking()) << name;
        EXPECT_EQ(runtime->forkError(), std::nullopt) << name;
        EXPECT_EQ(runtime->draft(), "keep me") << name;
        EXPECT_EQ(runtime->record().sessionID, provider == Provider::claude ? "S1" : "T1") << name;
    }
    // Forks of the whole conversation name no point to cut at.
    const std::vector<JSONValue> sent = forkRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_FALSE(sent[0]["params"].objectMembers()->contains("upToMessageId"));
    EXPECT_FALSE(sent[1]["params"].objectMembers()->contains("lastTurnId"));
    EXPECT_EQ(sent[1]["params"]["threadId"], JSONValue("T1"));
}

TEST_F(ConversationForkTest, AForkThroughAChosenPointCutsTheCopyThere)
{
    scriptConfirmingPeers();
    for (Provider provider : {Provider::claude, Provider::codex}) {
        const auto runtime = source(provider);
        auto selection = ConversationHistorySelection::make(ConversationHistoryAction::fork, runtime->entries()[2],
                                                            *runtime);
        ASSERT_TRUE(selection);
        EXPECT_NE(fork(runtime, selection), nullptr) << title(provider);
    }
    EXPECT_EQ(peers.bridge.onlyParams("session/fork")["upToMessageId"], JSONValue("M2"));
    EXPECT_EQ(peers.codex.onlyParams("thread/fork")["lastTurnId"], JSONValue("M2"));
}

TEST_F(ConversationForkTest, AForkTheBackEndDidNotConfirmListsNothingAndSaysSoOnce)
{
    std::string noPolicy;
    try {
        ConversationPermissions::CodexPolicy("acceptEdits", peers.project.string());
    } catch (...) {
        noPolicy = errorDescription(std::current_exception());
    }
    struct Case {
        const char *name;
        Provider provider;
        // The peer's answers, in order; the peers hold every case's answers
        // from the start.
        std::vector<std::pair<std::string, FakeReaction>> answers;
        std::string sentence;
        std::string permissionMode = "default";
    };
    const auto reply = [](const char *text) { return FakeReaction::reply(JSONValue::decode(text)); };
    const FakeReaction signedIn = FakeReaction::reply(signedInCodexAccount());
    const std::vector<Case> cases{
        {"the same session", Provider::claude, {{"session/fork", reply(R"({"sessionId": "S1"})")}}, identity},
        {"an empty session", Provider::claude, {{"session/fork", reply(R"({"sessionId": ""})")}}, identity},
        {"no session", Provider::claude, {{"session/fork", reply("{}")}}, identity},
        {"a number for a session", Provider::claude, {{"session/fork", reply(R"({"sessionId": 42})")}}, identity},
        {"a refused request", Provider::claude,
         {{"session/fork", FakeReaction::failure(-32000, "Session S1 was not found.")}},
         "Fork not confirmed: Session S1 was not found. No automatic retry was made."},
        {"the same thread", Provider::codex,
         {{"account/read", signedIn}, {"thread/fork", reply(R"({"thread": {"id": "T1"}})")}}, identity},
        {"no thread", Provider::codex, {{"account/read", signedIn}, {"thread/fork", reply("{}")}}, identity},
        {"an account on API billing", Provider::codex, {{"account/read", reply(R"({"account": null})")}},
         "Fork not confirmed: Sign in to Codex with ChatGPT. Quorl Native only uses subscriptions and will not "
         "switch to API billing. No automatic retry was made."},
        {"a mode without a Codex policy", Provider::codex, {{"account/read", signedIn}},
         "Fork not confirmed: " + noPolicy + " No automatic retry was made.", "acceptEdits"},
    };
    for (const Case &test : cases)
        for (const auto &[method, answer] : test.answers)
            (test.provider == Provider::claude ? peers.bridge : peers.codex).on(method, answer);
    for (const Case &test : cases) {
        const auto runtime = source(test.provider);
        runtime->setPermissionMode(test.permissionMode);
        const std::size_t stored = saved().size();
        EXPECT_EQ(fork(runtime), nullptr) << test.name;
        EXPECT_EQ(runtime->forkError(), test.sentence) << test.name;
        EXPECT_FALSE(runtime->forking()) << test.name;
        EXPECT_EQ(peers.model().conversations().size(), 1u) << test.name;
        EXPECT_EQ(saved().size(), stored) << test.name;
    }
}

TEST_F(ConversationForkTest, ABackEndThatCannotStartFailsTheFork)
{
    peers.base.client.startFailure = "The Claude helper could not be found.";
    const auto runtime = source(Provider::claude);
    EXPECT_EQ(fork(runtime), nullptr);
    EXPECT_EQ(runtime->forkError(),
              "Fork not confirmed: The Claude helper could not be found. No automatic retry was made.");
    EXPECT_TRUE(forkRequests().empty());
}

TEST_F(ConversationForkTest, AConversationThatChangedWhileTheBackEndStartedIsNotCopied)
{
    scriptConfirmingPeers();
    const std::vector<std::pair<const char *, std::function<void(ConversationRuntime &)>>> changes{
        {"a message went out", [](ConversationRuntime &r) { r.setDispatching({"m1"}); }},
        {"an approval arrived", [](ConversationRuntime &r) { r.setApprovals({Approval{}}); }},
        {"the session changed",
         [](ConversationRuntime &r) {
             Conversation record = r.record();
             record.sessionID = "S9";
             r.setRecord(record);
         }},
    };
    for (Provider provider : {Provider::claude, Provider::codex}) {
        for (const auto &[name, change] : changes) {
            // Forget the started back-ends so that each fork waits for its
            // start, the moment the conversation changes in.
            peers.model().childExited(provider, "test");
            const auto runtime = source(provider);
            auto task = peers.model().forkConversation(runtime, false, std::nullopt);
            EXPECT_TRUE(runtime->forking()) << name;
            change(*runtime);
            EXPECT_EQ(testing::runTask(std::move(task)), nullptr) << name;
            EXPECT_EQ(runtime->forkError(), "Fork not confirmed: The conversation changed before it could be "
                                            "copied. Try again when it is idle. No automatic retry was made.")
                << title(provider) << ": " << name;
            EXPECT_FALSE(runtime->forking()) << name;
        }
    }
    EXPECT_TRUE(forkRequests().empty());
}

// Makes every insert into the conversation list fail, through a second
// connection to the same database, until lifted.
class RefusedSaves {
public:
    explicit RefusedSaves(const std::filesystem::path &file)
    {
        sqlite3_open(file.c_str(), &m_db);
        exec("CREATE TRIGGER refuse BEFORE INSERT ON conversations BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
    }
    ~RefusedSaves() { sqlite3_close(m_db); }
    void lift() { exec("DROP TRIGGER refuse;"); }

private:
    void exec(const char *sql) { ASSERT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

    sqlite3 *m_db = nullptr;
};

TEST_F(ConversationForkTest, AForkWhoseRecordCouldNotBeSavedIsListedAndCanBeSavedAgain)
{
    scriptConfirmingPeers();
    peers.model();
    RefusedSaves refused(peers.base.state / "quorl.sqlite");
    Fork made;
    for (Provider provider : {Provider::claude, Provider::codex}) {
        const auto runtime = source(provider);
        made = fork(runtime);
        ASSERT_NE(made, nullptr) << title(provider);
        EXPECT_EQ(peers.model().conversations().front(), made) << title(provider);
        EXPECT_TRUE(made->needsRecordSave()) << title(provider);
        const std::string session = provider == Provider::claude ? "S2" : "T2";
        EXPECT_EQ(made->forkError(),
                  "The provider created session " + session + ", but saving its native record failed: disk is full");
        EXPECT_EQ(runtime->forkError(), std::nullopt) << title(provider);
    }

    EXPECT_FALSE(peers.model().saveNativeRecord(*made));
    EXPECT_EQ(made->historyActionError(), "disk is full");
    EXPECT_TRUE(made->needsRecordSave());
    // While a history change runs the record is left to it.
    refused.lift();
    made->setForking(true);
    EXPECT_FALSE(peers.model().saveNativeRecord(*made));
    EXPECT_TRUE(made->needsRecordSave());
    made->setForking(false);

    EXPECT_TRUE(peers.model().saveNativeRecord(*made));
    EXPECT_FALSE(made->needsRecordSave());
    EXPECT_EQ(made->forkError(), std::nullopt);
    EXPECT_EQ(made->historyActionError(), std::nullopt);
    const std::vector<Conversation> stored = saved();
    EXPECT_NE(std::find(stored.begin(), stored.end(), made->record()), stored.end());
}

TEST_F(ConversationForkTest, ASampleForkCopiesTheChosenEntriesLocally)
{
    // A preview model: it delivers no scheduled messages by itself, and its
    // connections are scripted ones that record every request.
    AppModel preview(peers.base.codex, peers.base.claude, peers.base.services(), peers.base.state, false, false,
                     false, std::nullopt);
    const TranscriptEntries entries{forkEntry("e0", "M1", std::nullopt), forkEntry("e1", "M2", "M1"), forkEntry("e2", "M2", "M1"),
                                    forkEntry("e3", "M3", "M2"),          forkEntry("e4", "M3", "M2"), forkEntry("e5", "M4", "M3"),
                                    forkEntry("e6", "M5", "M4")};
    Conversation record = Conversation::create(Provider::codex, peers.project.string(), peers.base.clock.now());
    record.title = "Sample";
    auto sample = std::make_shared<ConversationRuntime>(record, peers.base.clock);
    sample->replace(entries);
    sample->setModel("m-fast");
    sample->setDraft("sample draft");
    preview.shared().setConversations({sample});

    // The third message is shown as e3 and e4.
    const auto selection = ConversationHistorySelection::make(ConversationHistoryAction::fork, entries[3], *sample);
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->last, 4u);
    const Fork cut = testing::runTask(preview.forkConversation(sample, true, selection));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->entries(), TranscriptEntries(entries.begin(), entries.begin() + 5));
    const Fork whole = testing::runTask(preview.forkConversation(sample, true, std::nullopt));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->entries(), entries);

    EXPECT_EQ(preview.conversations(), (RuntimeList{whole, cut, sample}));
    for (const Fork &made : {cut, whole}) {
        EXPECT_EQ(made->record().title, "Sample (fork)");
        EXPECT_EQ(made->record().sessionID, std::nullopt);
        EXPECT_EQ(made->record().forkedFrom, sample->id());
        EXPECT_EQ(made->connection(), "Visual preview · forked sample");
        EXPECT_EQ(made->notice(), "Sample fork. This is a separate local draft and transcript; no provider session or "
                                  "project files were copied.");
        EXPECT_EQ(made->model(), "m-fast");
        EXPECT_EQ(made->draft(), "");
    }
    EXPECT_FALSE(sample->forking());
    EXPECT_EQ(sample->draft(), "sample draft");
    EXPECT_TRUE(peers.base.codex.requests.empty());
    EXPECT_TRUE(peers.base.claude.requests.empty());
    EXPECT_TRUE(ConversationRepository(peers.base.state / "quorl.sqlite").all().empty());
}

TEST(ConversationHistorySelectionTest, ASelectionSpansTheEntriesOfItsCheckpoint)
{
    testing::ManualClock clock;
    ConversationRuntime runtime(Conversation::create(Provider::claude, "/p", clock.now()), clock);
    TranscriptEntry live;
    live.id = "live";
    live.text = "streamed";
    // M2 comes back after another message: the selection spans both.
    runtime.replace({forkEntry("a", "M1", std::nullopt), forkEntry("b", "M2", "M1"), forkEntry("c", "M2", "M1"),
                     forkEntry("d", "M3", "M2"), forkEntry("e", "M2", "M1"), live});
    struct Case {
        const char *name;
        TranscriptEntry chosen;
        std::optional<std::pair<std::size_t, std::size_t>> span;
    };
    TranscriptEntry changed = runtime.entries()[1];
    changed.text = "edited since";
    const std::vector<Case> cases{
        {"the first message", runtime.entries()[0], std::pair<std::size_t, std::size_t>{0, 0}},
        {"one entry of a message", runtime.entries()[1], std::pair<std::size_t, std::size_t>{1, 4}},
        {"another entry of it", runtime.entries()[4], std::pair<std::size_t, std::size_t>{1, 4}},
        {"a live entry", live, std::nullopt},
        {"an entry no longer shown", changed, std::nullopt},
    };
    for (const Case &test : cases) {
        const auto selection = ConversationHistorySelection::make(ConversationHistoryAction::rollback, test.chosen,
                                                                  runtime);
        ASSERT_EQ(selection.has_value(), test.span.has_value()) << test.name;
        if (!selection)
            continue;
        EXPECT_EQ(std::pair(selection->first, selection->last), *test.span) << test.name;
        EXPECT_EQ(selection->action, ConversationHistoryAction::rollback) << test.name;
        EXPECT_EQ(selection->checkpoint, *test.chosen.checkpoint) << test.name;
        EXPECT_TRUE(selection->matches(runtime)) << test.name;
    }
}

TEST(ConversationHistorySelectionTest, ASelectionNoLongerMatchesOnceTheHistoryMovedOn)
{
    const auto codexHistory = [](const char *turns, const char *threadName) {
        return CodexHistory{JSONValue::makeObject({{"id", "T1"}, {"name", threadName}}),
                            JSONValue::decode(turns).array()};
    };
    struct Case {
        const char *name;
        std::function<void(ConversationRuntime &)> change;
        bool matches;
    };
    const std::vector<Case> cases{
        {"nothing changed", [](ConversationRuntime &) {}, true},
        {"the thread read again with the same turns",
         [&](ConversationRuntime &r) { r.codexHistory = codexHistory(R"([{"id": "U1"}])", "renamed"); }, true},
        {"a turn changed", [&](ConversationRuntime &r) { r.codexHistory = codexHistory(R"([{"id": "U2"}])", "x"); },
         false},
        {"the history forgotten", [](ConversationRuntime &r) { r.codexHistory.reset(); }, false},
        {"a reload required", [](ConversationRuntime &r) { r.setHistoryReloadRequired(true); }, false},
        {"a new session",
         [](ConversationRuntime &r) {
             Conversation record = r.record();
             record.sessionID = "T2";
             r.setRecord(record);
         },
         false},
        {"no session any more",
         [](ConversationRuntime &r) {
             Conversation record = r.record();
             record.sessionID.reset();
             r.setRecord(record);
         },
         false},
        {"an entry waiting to be published",
         [](ConversationRuntime &r) { r.put(forkEntry("late", "U9", std::nullopt)); }, false},
        {"the transcript replaced", [](ConversationRuntime &r) { r.replace({}); }, false},
    };
    for (const Case &test : cases) {
        testing::ManualClock clock;
        Conversation record = Conversation::create(Provider::codex, "/p", clock.now());
        record.sessionID = "T1";
        ConversationRuntime runtime(record, clock);
        runtime.replace({forkEntry("a", "U1", std::nullopt)});
        runtime.codexHistory = codexHistory(R"([{"id": "U1"}])", "x");
        const auto selection =
            ConversationHistorySelection::make(ConversationHistoryAction::fork, runtime.entries()[0], runtime);
        ASSERT_TRUE(selection) << test.name;
        test.change(runtime);
        EXPECT_EQ(selection->matches(runtime), test.matches) << test.name;
    }
}

TEST(ConversationHistoryActionTest, AnActionIsBuiltBackFromItsMenuTitleOnly)
{
    EXPECT_EQ(title(ConversationHistoryAction::fork), "Fork through here…");
    EXPECT_EQ(title(ConversationHistoryAction::rollback), "Roll back before here…");
    const struct {
        const char *text;
        std::optional<ConversationHistoryAction> action;
    } cases[] = {
        {"Fork through here…", ConversationHistoryAction::fork},
        {"Roll back before here…", ConversationHistoryAction::rollback},
        {"Fork through here...", std::nullopt},
        {"fork", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &test : cases)
        EXPECT_EQ(conversationHistoryActionFromTitle(test.text), test.action) << test.text;
}

constexpr const char *waitForWork = "Wait for current work to finish, then choose the saved message again.";
constexpr const char *replacementNotConfirmed =
    "Rollback not confirmed: The provider did not confirm a replacement session. No automatic retry was made.";
constexpr const char *olderCodexFormat =
    "Rollback not confirmed: This Codex conversation uses an older history format. Its provider does not support "
    "rollback; fork it to keep a separate continuation. No automatic retry was made.";

JSONValue codexTurnsOf(const std::vector<std::string> &ids)
{
    JSONValue::Array turns;
    for (const std::string &id : ids)
        turns.push_back(JSONValue::makeObject(
            {{"id", id},
             {"status", "completed"},
             {"itemsView", "full"},
             {"items", JSONValue::makeArray({JSONValue::makeObject(
                           {{"type", "agentMessage"}, {"id", "item-" + id}, {"text", "said " + id}})})}}));
    return JSONValue::makeObject({{"data", JSONValue(std::move(turns))}, {"nextCursor", nullptr}});
}

// The selection of the entry at `index` of the runtime's transcript.
ConversationHistorySelection choose(const ConversationRuntime &runtime, std::size_t index,
                                    ConversationHistoryAction action = ConversationHistoryAction::rollback)
{
    auto selection = ConversationHistorySelection::make(action, runtime.entries().at(index), runtime);
    EXPECT_TRUE(selection);
    return selection.value_or(ConversationHistorySelection{});
}

JSONValue codexThreadIn(const std::string &status)
{
    return JSONValue::makeObject({{"thread", JSONValue::makeObject({{"id", "T1"},
                                                                    {"historyMode", "paginated"},
                                                                    {"status", JSONValue::makeObject(
                                                                                   {{"type", status}})}})}});
}

// A listed Codex conversation with its saved history loaded from the peer,
// which was scripted before.
std::shared_ptr<ConversationRuntime> loadedCodex(testing::AgentPeerFixture &peers)
{
    auto runtime = peers.conversation(Provider::codex, "T1");
    peers.model().shared().setConversations({runtime});
    peers.model().attachLocalState(runtime);
    testing::runTask(loadHistory(peers.model(), runtime, true));
    EXPECT_EQ(runtime->entries().size(), 3u);
    return runtime;
}

class ConversationRollbackTest : public ConversationForkTest {
protected:
    bool rollBack(const std::shared_ptr<ConversationRuntime> &runtime, ConversationHistorySelection selection,
                  bool preview = false)
    {
        return testing::runTask(peers.model().rollbackConversation(runtime, std::move(selection), preview));
    }
};

TEST_F(ConversationRollbackTest, EachRefusalSaysWhyChangesNothingAndAsksNoBackEnd)
{
    struct Case {
        const char *name;
        Provider provider;
        std::size_t chosen;
        std::function<void(ConversationRuntime &, ConversationHistorySelection &)> prepare;
        std::optional<std::string> sentence;
    };
    const auto schedule = [this](ScheduledMessage::State state) {
        return [this, state](ConversationRuntime &runtime, ConversationHistorySelection &) {
            ScheduledMessage message = ScheduledMessage::create(runtime.id(), "later", "default",
                                                                peers.base.clock.now(), peers.base.clock.now());
            message.state = state;
            peers.model().shared().setScheduledMessages({message});
        };
    };
    const std::vector<Case> cases{
        {"a history change running", Provider::claude, 1,
         [](ConversationRuntime &runtime, ConversationHistorySelection &) {
             runtime.setHistoryActionError("kept");
             runtime.setForking(true);
         },
         "kept"},
        {"a fork selection", Provider::claude, 1,
         [](ConversationRuntime &, ConversationHistorySelection &selection) {
             selection.action = ConversationHistoryAction::fork;
         },
         waitForWork},
        {"the agent at work", Provider::claude, 1,
         [](ConversationRuntime &runtime, ConversationHistorySelection &) { runtime.setTurnID("turn"); },
         waitForWork},
        {"history loading", Provider::claude, 1,
         [](ConversationRuntime &runtime, ConversationHistorySelection &) { runtime.setLoadingHistory(true); },
         waitForWork},
        {"a record left unsaved", Provider::claude, 1,
         [](ConversationRuntime &runtime, ConversationHistorySelection &) { runtime.setNeedsRecordSave(true); },
         waitForWork},
        {"an open approval", Provider::claude, 1,
         [](ConversationRuntime &runtime, ConversationHistorySelection &) { runtime.setApprovals({Approval{}}); },
         waitForWork},
        {"an entry arrived since", Provider::claude, 1,
         [](ConversationRuntime &runtime, ConversationHistorySelection &) {
             runtime.put(forkEntry("late", "M9", "M2"));
         },
         waitForWork},
        {"a pending scheduled message", Provider::claude, 1, schedule(ScheduledMessage::State::pending),
         "Cancel scheduled messages before changing conversation history."},
        {"a dispatching scheduled message", Provider::claude, 1, schedule(ScheduledMessage::State::dispatching),
         "Cancel scheduled messages before changing conversation history."},
        // A rejected one does not block: the next rule is what refuses.
        {"a rejected scheduled message", Provider::claude, 0, schedule(ScheduledMessage::State::rejected),
         "There is no earlier saved checkpoint. Start a new conversation to begin with empty context."},
        {"no saved session", Provider::claude, 1,
         [](ConversationRuntime &runtime, ConversationHistorySelection &selection) {
             Conversation record = runtime.record();
             record.sessionID.reset();
             runtime.setRecord(record);
             selection.sessionID.reset();
         },
         "There is no saved conversation to roll back."},
        {"the first Claude message", Provider::claude, 0, {},
         "There is no earlier saved checkpoint. Start a new conversation to begin with empty context."},
        {"an unpaged Codex thread", Provider::codex, 1, {}, olderCodexFormat},
    };
    for (const Case &test : cases) {
        peers.model().shared().setScheduledMessages({});
        const auto runtime = source(test.provider);
        ConversationHistorySelection selection = choose(*runtime, test.chosen);
        if (test.prepare)
            test.prepare(*runtime, selection);
        const TranscriptEntries shown = runtime->pendingEntries();
        const std::optional<std::string> session = runtime->record().sessionID;
        EXPECT_FALSE(rollBack(runtime, selection)) << test.name;
        EXPECT_EQ(runtime->historyActionError(), test.sentence) << test.name;
        EXPECT_EQ(runtime->pendingEntries(), shown) << test.name;
        EXPECT_EQ(runtime->record().sessionID, session) << test.name;
        EXPECT_EQ(runtime->notice(), std::nullopt) << test.name;
        if (std::string(test.name) != "a history change running") {
            EXPECT_FALSE(runtime->forking()) << test.name;
        }
    }
    EXPECT_TRUE(peers.bridge.received("session/rollback").empty());
    EXPECT_TRUE(peers.codex.received("account/read").empty());
    EXPECT_TRUE(peers.codex.received("thread/revert").empty());
}

TEST_F(ConversationRollbackTest, AClaudeRollbackBelievesOnlyANewSessionAndThenReloads)
{
    for (const char *reply : {R"({"sessionId": "S1"})", R"({"sessionId": ""})", R"({})", R"({"sessionId": "S9"})"})
        peers.bridge.on("session/rollback", FakeReaction::reply(JSONValue::decode(reply)));
    peers.bridge.on("session/read", FakeReaction::reply(claudeMessages()));
    const auto runtime = source(Provider::claude);
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_FALSE(rollBack(runtime, choose(*runtime, 1))) << attempt;
        EXPECT_EQ(runtime->historyActionError(), replacementNotConfirmed) << attempt;
        EXPECT_EQ(runtime->entries(), savedHistory()) << attempt;
        EXPECT_EQ(runtime->record().sessionID, "S1") << attempt;
        EXPECT_FALSE(runtime->forking()) << attempt;
    }

    const int revision = runtime->historyRevision;
    EXPECT_TRUE(rollBack(runtime, choose(*runtime, 2)));
    EXPECT_EQ(peers.bridge.received("session/rollback").back()["params"]["upToMessageId"], JSONValue("M1"));
    EXPECT_EQ(runtime->historyActionError(), std::nullopt);
    EXPECT_EQ(runtime->record().sessionID, "S9");
    const std::vector<Conversation> stored = saved();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().sessionID, "S9");
    EXPECT_EQ(runtime->notice(),
              "Conversation rolled back. Project files were not reverted. Your unfinished draft is still here.");
    EXPECT_EQ(runtime->connection(), "Saved conversation");
    EXPECT_GT(runtime->historyRevision, revision);
    EXPECT_EQ(runtime->draft(), "keep me");
    // The reload asked for the new session's saved messages.
    EXPECT_EQ(peers.bridge.received("session/read").back()["params"]["sessionId"], JSONValue("S9"));
    ASSERT_EQ(runtime->pendingEntries().size(), 1u);
    EXPECT_EQ(runtime->pendingEntries().front().text, "copied");
    EXPECT_FALSE(runtime->forking());
}

TEST_F(ConversationRollbackTest, AClaudeRollbackWhoseRecordCouldNotBeSavedCountsAndBlocksTheNext)
{
    peers.bridge.on("session/rollback", FakeReaction::reply(JSONValue::makeObject({{"sessionId", "S9"}})))
        .on("session/read", FakeReaction::reply(claudeMessages()));
    const auto runtime = source(Provider::claude);
    const ConversationHistorySelection selection = choose(*runtime, 1);
    RefusedSaves refused(peers.base.state / "quorl.sqlite");
    EXPECT_TRUE(rollBack(runtime, selection));
    EXPECT_TRUE(runtime->needsRecordSave());
    EXPECT_EQ(runtime->record().sessionID, "S9");
    EXPECT_EQ(runtime->historyActionError(),
              "Rolled back to session S9, but saving the native record failed: disk is full Save the record before "
              "sending.");

    EXPECT_FALSE(rollBack(runtime, choose(*runtime, 0)));
    EXPECT_EQ(runtime->historyActionError(), waitForWork);
    EXPECT_EQ(peers.bridge.received("session/rollback").size(), 1u);
    refused.lift();
    EXPECT_TRUE(peers.model().saveNativeRecord(*runtime));
    EXPECT_EQ(saved().front().sessionID, "S9");
}

TEST(ConversationCodexRollbackTest, ACodexRevertIsConfirmedRefusedOrLeftUnknown)
{
    struct Case {
        const char *name;
        const char *status;
        FakeReaction resume;
        std::optional<FakeReaction> revert;
        bool markerUnsaved;
        bool revertAsked;
        bool done;
        std::optional<std::string> sentence;
        bool emptied;
        bool markerKept;
    };
    const JSONValue confirmed = JSONValue::decode(R"({"thread": {"id": "T1"}})");
    const FakeReaction resumed = FakeReaction::reply(confirmed);
    const std::vector<Case> cases{
        {"confirmed on a loaded thread", "idle", resumed, FakeReaction::reply(confirmed), false, true, true,
         std::nullopt, false, false},
        {"confirmed after a resume", "notLoaded", resumed, FakeReaction::reply(confirmed), false, true, true,
         std::nullopt, false, false},
        {"resumed as another thread", "notLoaded",
         FakeReaction::reply(JSONValue::decode(R"({"thread": {"id": "T7"}})")), FakeReaction::reply(confirmed), false,
         false, false,
         "Rollback not confirmed: Codex did not resume the selected conversation. No rollback was requested. No "
         "automatic retry was made.",
         false, false},
        {"the marker not saved", "idle", resumed, FakeReaction::reply(confirmed), true, false, false,
         "Rollback not confirmed: The history recovery marker could not be saved. No rollback was requested. No "
         "automatic retry was made.",
         false, false},
        {"refused by Codex", "idle", resumed, FakeReaction::failure(-32600, "Turn cannot be reverted."), false, true,
         false, "Rollback not confirmed: Turn cannot be reverted. No automatic retry was made.", false, false},
        {"timed out", "idle", resumed, std::nullopt, false, true, false, std::nullopt, true, true},
    };
    for (const Case &test : cases) {
        testing::AgentPeerFixture peers;
        // The load, the revert's reading and, after a resume, one more
        // show three turns; the reload after a confirmed revert one.
        const int readings = std::string(test.status) == "notLoaded" ? 3 : 2;
        peers.codex.on("account/read", FakeReaction::reply(signedInCodexAccount()));
        for (int reading = 0; reading < readings; ++reading)
            peers.codex.on("thread/read", FakeReaction::reply(codexThreadIn(test.status)))
                .on("thread/turns/list", FakeReaction::reply(codexTurnsOf({"U1", "U2", "U3"})));
        peers.codex.on("thread/read", FakeReaction::reply(codexThread("T1")))
            .on("thread/turns/list", FakeReaction::reply(codexTurnsOf({"U1"})))
            .on("thread/resume", test.resume)
            .on("thread/revert", test.revert.value_or(FakeReaction::hangs()));
        const auto runtime = loadedCodex(peers);
        runtime->localStateUnreadable = test.markerUnsaved;
        auto rolling = peers.model().rollbackConversation(runtime, choose(*runtime, 1), false);
        if (!test.revert) {
            ASSERT_TRUE(testing::waitUntil([&peers] { return !peers.codex.received("thread/revert").empty(); }))
                << test.name;
            peers.base.clock.advance(RPCConnection::defaultTimeout);
        }
        EXPECT_EQ(testing::runTask(std::move(rolling)), test.done) << test.name;
        if (test.sentence) {
            EXPECT_EQ(runtime->historyActionError(), test.sentence) << test.name;
        }
        if (!test.done) {
            EXPECT_TRUE(runtime->historyActionError()->starts_with("Rollback not confirmed: ")) << test.name;
        }
        EXPECT_EQ(peers.codex.received("thread/resume").size(), std::string(test.status) == "notLoaded" ? 1u : 0u)
            << test.name;
        EXPECT_EQ(peers.codex.received("thread/revert").size(), test.revertAsked ? 1u : 0u) << test.name;
        EXPECT_EQ(runtime->historyReloadRequired(), test.markerKept) << test.name;
        EXPECT_FALSE(runtime->forking()) << test.name;
        if (test.done) {
            EXPECT_EQ(runtime->pendingEntries().size(), 1u) << test.name;
            EXPECT_EQ(runtime->notice(), "Conversation rolled back. Project files were not reverted. Your "
                                         "unfinished draft is still here.")
                << test.name;
        } else if (test.emptied) {
            EXPECT_TRUE(runtime->pendingEntries().empty()) << test.name;
            EXPECT_EQ(runtime->historyIssue(), "Rollback could not be confirmed. Reload saved history before sending "
                                               "or changing it again.")
                << test.name;
        } else {
            EXPECT_EQ(runtime->pendingEntries().size(), 3u) << test.name;
            EXPECT_TRUE(runtime->retiredCodexTurnIDs.empty()) << test.name;
            EXPECT_EQ(runtime->notice(), std::nullopt) << test.name;
        }
    }
}

TEST_F(ConversationRollbackTest, ASampleRollbackTrimsTheSampleOnly)
{
    const auto runtime = source(Provider::claude);
    runtime->replace({forkEntry("a", "M1", std::nullopt), forkEntry("b", "M2", "M1"), forkEntry("c", "M3", "M2"),
                      forkEntry("d", "M3", "M2")});
    // A model that delivers schedules holds real conversations, not samples.
    EXPECT_FALSE(rollBack(runtime, choose(*runtime, 3), true));
    EXPECT_EQ(runtime->historyActionError(), "There is no saved conversation to roll back.");

    AppModel gallery(peers.codexConnection, peers.claudeConnection, peers.base.services(), peers.base.state / "gallery",
                     false, false, false, std::nullopt);
    EXPECT_TRUE(testing::runTask(gallery.rollbackConversation(runtime, choose(*runtime, 3), true)));
    EXPECT_EQ(runtime->pendingEntries(), (TranscriptEntries{forkEntry("a", "M1", std::nullopt), forkEntry("b", "M2", "M1")}));
    EXPECT_EQ(runtime->historyActionError(), std::nullopt);
    EXPECT_EQ(runtime->connection(), "Visual preview · rolled back sample");
    EXPECT_EQ(runtime->notice(), "Sample conversation rolled back. Your unfinished draft stays here; no provider or "
                                 "files were changed.");
    EXPECT_EQ(runtime->record().sessionID, "S1");
    EXPECT_EQ(runtime->draft(), "keep me");
    EXPECT_FALSE(runtime->forking());
    EXPECT_TRUE(peers.bridge.received("session/rollback").empty());
    EXPECT_TRUE(saved().empty());
}

} // namespace
} // namespace quorl
