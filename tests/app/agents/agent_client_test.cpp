#include "agent_client_fixture.h"
#include "app/agents/agent_answers.h"
#include "app/agents/agent_connections.h"
#include "app/agents/approval.h"
#include "app/agents/message_dispatch.h"
#include "app/conversations/conversation_runtime.h"
#include "app/lifecycle_hooks.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app_model_fixture.h"
#include "conversations/conversation_standing.h"
#include "conversations/transcript/transcript_entry.h"
#include "core/conversations/conversation_repository.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"
#include "core/rpc/rpc_process.h"
#include "fake_peer_script.h"
#include "project/project_knowledge.h"
#include "support/json_value_printer.h"
#include "support/run_task.h"
#include "support/test_paths.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;
using State = OutgoingMessage::State;

TEST_F(AgentClientTest, ClaudeMessageReachesTheBridgeAndItsReplyBecomesTheTranscript)
{
    FakePeerScript bridge(FakePeer::bridge);
    std::vector<JSONValue> turn = claudeReply("Hello back.");
    turn.insert(turn.begin() + 1, claudeEvent(JSONValue::makeObject({{"type", "command_lifecycle"},
                                                                      {"command_uuid", "$params.messageId"},
                                                                      {"state", "started"}})));
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject(), std::move(turn)));
    usePeer(FakePeer::bridge, bridge);
    const Conversation saved =
        save(Provider::claude, ConversationRole::developer, AgentToolSubject{"story", "S-1"});
    makeRoot();
    const auto conversation = runtime(saved);
    ASSERT_TRUE(conversation);
    conversation->setModel("opus");
    conversation->setDraft("Build the parser");
    root->dispatchInput(*conversation, message("Build the parser", "MESSAGE-1"));
    EXPECT_EQ(conversation->draft(), "");

    ASSERT_TRUE(waitUntil([&] { return conversation->record().sessionID == "session-1" && !conversation->busy(); }));
    const JSONValue expected = JSONValue::makeObject({
        {"conversationId", uppercaseUUID(saved.id)},
        {"messageId", "MESSAGE-1"},
        {"cwd", project.string()},
        {"text", "Build the parser"},
        {"role", "developer"},
        {"subject", JSONValue::makeObject({{"kind", "story"}, {"id", "S-1"}})},
        {"model", "opus"},
        {"permissionMode", "bypassPermissions"},
        {"effort", ""},
        {"instructions", ConversationStanding::role(ConversationRole::developer, AgentToolSubject{"story", "S-1"},
                                                    *ProjectKnowledge::skillBody(ConversationRole::developer))},
    });
    EXPECT_EQ(bridge.onlyParams("turn/start"), expected);
    const TranscriptEntry *reply = conversation->pendingEntry("reply-1");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->role, "Assistant");
    EXPECT_EQ(reply->text, "Hello back.");
    EXPECT_EQ(conversation->pendingEntry("MESSAGE-1")->role, "You");
    EXPECT_EQ(stateOf(*conversation, "MESSAGE-1"), State::consumed);
    EXPECT_EQ(conversation->record().title, "Build the parser");
    EXPECT_TRUE(conversation->needsAttention());
    EXPECT_FALSE(conversation->error());
    EXPECT_EQ(ConversationRepository(state / "quorl.sqlite").all().front().sessionID, "session-1");
}

// The first 64 characters are those a person reads: an emoji beyond the
// 64th text unit or a letter with its accent as a second code point ends a
// title whole.
TEST_F(AgentClientTest, AFirstMessageTitlesItsConversationByWholeCharacters)
{
    FakePeerScript bridge(FakePeer::bridge);
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject(), claudeReply("Done.")));
    usePeer(FakePeer::bridge, bridge);
    const std::string start(63, 'a');
    const std::vector<std::pair<std::string, std::string>> cases{
        {start + "\U0001F600 and more", start + "\U0001F600"},
        {start + "e\u0301 and more", start + "e\u0301"},
        {start + "\U0001F1EB\U0001F1F7 and more", start + "\U0001F1EB\U0001F1F7"},
        {std::string(65, 'b'), std::string(64, 'b')},
        {"Short", "Short"},
    };
    std::vector<Conversation> saved;
    for (std::size_t index = 0; index < cases.size(); ++index)
        saved.push_back(save(Provider::claude));
    makeRoot();
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const auto &[text, title] = cases[index];
        const auto conversation = runtime(saved[index]);
        ASSERT_TRUE(conversation);
        root->dispatchInput(*conversation, message(text, "MESSAGE-" + std::to_string(index)));
        ASSERT_TRUE(waitUntil(
            [&] { return conversation->record().title != "New conversation" && !conversation->busy(); }));
        EXPECT_EQ(conversation->record().title, title) << text;
    }
}

TEST_F(AgentClientTest, UnreadableCredentialSettingsRefuseTheClaudeTurnBeforeItIsSent)
{
    FakePeerScript bridge(FakePeer::bridge);
    usePeer(FakePeer::bridge, bridge);
    const Conversation saved = save(Provider::claude);
    fs::create_directories(project / ".quorl");
    std::ofstream(project / ".quorl" / "project.json") << R"({"quorl": {"credentials": {}}})";
    makeRoot();
    AppModel *session = root->openSession(project);
    ASSERT_TRUE(session);
    const auto conversation = runtime(saved);
    conversation->setDraft("Go");
    session->dispatchInput(*conversation, message("Go", "MESSAGE-1"));
    ASSERT_TRUE(waitUntil([&] { return !conversation->busy(); }));
    EXPECT_EQ(stateOf(*conversation, "MESSAGE-1"), State::rejected);
    EXPECT_TRUE(conversation->error());
    EXPECT_TRUE(bridge.received("turn/start").empty());
}

// Where the Claude program refuses Full access (run as root), a Claude turn
// in it is not sent and says what the person can do; another mode goes as
// ever, and the person's and the roles' new Claude conversations start in
// Auto-edit, a Codex one in Full access, which Codex takes.
TEST_F(AgentClientTest, WhereClaudeRefusesFullAccessNoTurnAsksForItAndNoNewConversationStartsInIt)
{
    FakePeerScript bridge(FakePeer::bridge);
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject(), claudeReply("Done.")));
    usePeer(FakePeer::bridge, bridge);
    const Conversation saved = save(Provider::claude);
    claudeRefusesFullAccess = true;
    makeRoot();
    const struct {
        const char *mode;
        std::optional<std::string> error;
        std::size_t turnsSent;
    } cases[] = {
        {"bypassPermissions", std::string(AppModel::claudeFullAccessRefused), 0},
        {"default", std::nullopt, 1},
    };
    const auto conversation = runtime(saved);
    int index = 0;
    for (const auto &each : cases) {
        SCOPED_TRACE(each.mode);
        const std::string id = "MESSAGE-" + std::to_string(++index);
        DispatchRequest request = message("Go", id);
        request.permissionMode = each.mode;
        root->dispatchInput(*conversation, std::move(request));
        ASSERT_TRUE(waitUntil([&] { return !conversation->busy() && stateOf(*conversation, id) != State::sending; }));
        EXPECT_EQ(conversation->error(), each.error);
        EXPECT_EQ(bridge.received("turn/start").size(), each.turnsSent);
        if (each.error) {
            EXPECT_EQ(stateOf(*conversation, id), State::rejected);
            EXPECT_EQ(conversation->draft(), "Go");
            conversation->setDraft("");
            conversation->setError(std::nullopt);
        }
    }

    AppModel *session = root->openSession(project);
    ASSERT_TRUE(session);
    session->newConversation(Provider::claude);
    EXPECT_EQ(session->selected()->permissionMode(), "acceptEdits");
    session->newConversation(Provider::codex);
    EXPECT_EQ(session->selected()->permissionMode(), "bypassPermissions");
    const auto role = session->createRoleConversation(ConversationRole::developer, std::nullopt, project, std::nullopt);
    ASSERT_TRUE(role);
    EXPECT_EQ(role->permissionMode(), "acceptEdits");
}

TEST_F(AgentClientTest, ClaudeApprovalIsAnsweredOnceAndLeavesTheList)
{
    FakePeerScript bridge(FakePeer::bridge);
    bridge.on("turn/start",
              FakeReaction::reply(JSONValue::makeObject(),
                                  {notifyStep("approval/request",
                                              JSONValue::makeObject({{"conversationId", "$params.conversationId"},
                                                                     {"id", "approval-1"},
                                                                     {"tool", "Bash"},
                                                                     {"input", JSONValue::makeObject(
                                                                                   {{"command", "ls"}})}}))}));
    bridge.on("approval/respond", FakeReaction::reply(JSONValue::makeObject({{"ok", true}})));
    usePeer(FakePeer::bridge, bridge);
    const Conversation saved = save(Provider::claude);
    makeRoot();
    const auto conversation = runtime(saved);
    root->dispatchInput(*conversation, message("List the files", "MESSAGE-1"));
    ASSERT_TRUE(waitUntil([&] { return !conversation->approvals().empty(); }));
    const Approval approval = conversation->approvals().front();
    EXPECT_EQ(approval.title, "Bash");

    auto answer = answerApproval(*root, conversation, approval.id, true, {}, std::nullopt);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answerApproval(*root, conversation, approval.id, true, {}, std::nullopt));
    runTask(std::move(*answer));

    EXPECT_TRUE(conversation->approvals().empty());
    EXPECT_TRUE(conversation->respondingApprovals().empty());
    EXPECT_EQ(bridge.onlyParams("approval/respond"),
              JSONValue::makeObject({{"id", "approval-1"}, {"allow", true}, {"answers", JSONValue::makeObject()}}));
}

TEST_F(AgentClientTest, ToolCallsRunAsTheSavedConversationAndFailuresGoBackAsSentences)
{
    FakePeerScript bridge(FakePeer::bridge);
    const auto call = [](const std::string &conversation, const std::string &tool, int id) {
        return requestStep("tool/call",
                           JSONValue::makeObject({{"conversationId", conversation},
                                                  {"tool", tool},
                                                  {"arguments", JSONValue::makeObject({{"text", "remember"}})},
                                                  {"role", "release_agent"}}),
                           id);
    };
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject(),
                                                {call("$params.conversationId", "note", 7),
                                                 call("$params.conversationId", "fail", 8),
                                                 call("$params.messageId", "note", 9)}));
    usePeer(FakePeer::bridge, bridge);
    const Conversation saved = save(Provider::claude, ConversationRole::planner);
    makeRoot();
    AppModel *session = root->openSession(project);
    ASSERT_TRUE(session);
    testing::runTask(session->recordSettled());
    ASSERT_TRUE(wiring.latest);
    const auto conversation = runtime(saved);
    root->dispatchInput(*conversation, message("Note it", "MESSAGE-1"));
    ASSERT_TRUE(waitUntil([&] { return bridge.answer(9).has_value(); }));

    EXPECT_EQ((*bridge.answer(7))["result"], JSONValue::makeObject({{"noted", "remember"}}));
    EXPECT_EQ((*bridge.answer(8))["error"],
              JSONValue::makeObject({{"code", -32000}, {"message", "The tool refused the call."}}));
    EXPECT_EQ((*bridge.answer(9))["error"],
              JSONValue::makeObject(
                  {{"code", -32000}, {"message", "Quorl tools answer only saved conversations of an open project."}}));
    ASSERT_EQ(wiring.latest->calls.size(), 2u);
    EXPECT_EQ(wiring.latest->calls[0].conversationId, uppercaseUUID(saved.id));
    EXPECT_EQ(wiring.latest->calls[0].role, std::optional<std::string>("planner"));
}

TEST_F(AgentClientTest, UsageNoticesHandTheirTokenCountToTheProjectsEngine)
{
    FakePeerScript bridge(FakePeer::bridge);
    const auto usage = [](JSONValue counts) {
        counts.set("conversationId", "$params.conversationId");
        return notifyStep("session/usage", std::move(counts));
    };
    bridge.on("turn/start",
              FakeReaction::reply(JSONValue::makeObject(),
                                  {usage(JSONValue::makeObject({{"total", 12}, {"input", "3"}})),
                                   usage(JSONValue::makeObject({{"input", 1.5}, {"output", 10}})),
                                   usage(JSONValue::makeObject(
                                       {{"input", -4}, {"output", 0}, {"cacheRead", 7}, {"cacheWrite", 2}}))}));
    usePeer(FakePeer::bridge, bridge);
    const Conversation saved = save(Provider::claude, ConversationRole::planner);
    makeRoot();
    AppModel *session = root->openSession(project);
    ASSERT_TRUE(session);
    testing::runTask(session->recordSettled());
    ASSERT_TRUE(wiring.latest);
    const auto conversation = runtime(saved);
    root->dispatchInput(*conversation, message("Count", "MESSAGE-1"));
    ASSERT_TRUE(waitUntil([&] { return wiring.latest->tokens.size() >= 2; }));
    const std::vector<std::pair<QUuid, TokenCount>> expected{{saved.id, TokenCount{0, 10, 0, 0}},
                                                             {saved.id, TokenCount{0, 0, 7, 2}}};
    EXPECT_EQ(wiring.latest->tokens, expected);
}

TEST_F(AgentClientTest, ConcurrentSendsShareOneChildAndItsExitLeavesDeliveryUnconfirmed)
{
    FakePeerScript bridge(FakePeer::bridge);
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject()));
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject(), {exitStep(3)}));
    usePeer(FakePeer::bridge, bridge);
    const Conversation first = save(Provider::claude);
    const Conversation second = save(Provider::claude);
    const Conversation untouched = save(Provider::codex);
    makeRoot();
    root->dispatchInput(*runtime(first), message("First", "MESSAGE-1"));
    root->dispatchInput(*runtime(second), message("Second", "MESSAGE-2"));

    ASSERT_TRUE(waitUntil([&] { return runtime(first)->connection() == "Disconnected"; }));
    EXPECT_EQ(bridge.received("initialize").size(), 1u);
    for (const auto &[conversation, id] : {std::pair{first, "MESSAGE-1"}, std::pair{second, "MESSAGE-2"}}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(runtime(conversation)->connection(), "Disconnected");
        EXPECT_EQ(stateOf(*runtime(conversation), id), State::unknown);
        EXPECT_TRUE(runtime(conversation)->error());
    }
    EXPECT_EQ(runtime(untouched)->connection(), "Not connected");
    EXPECT_FALSE(root->shared().connections.contains(Provider::claude));
}

TEST_F(AgentClientTest, MissingProgramRefusesTheMessageAndGivesTheDraftBack)
{
    const Conversation saved = save(Provider::codex);
    environment["PATH"] = "";
    makeRoot();
    const auto conversation = runtime(saved);
    conversation->setDraft("Try it");
    root->dispatchInput(*conversation, message("Try it", "MESSAGE-1"));
    ASSERT_TRUE(waitUntil([&] { return !conversation->busy(); }));
    if (fs::exists("/usr/bin/codex") || fs::exists("/usr/local/bin/codex"))
        GTEST_SKIP() << "a codex program is installed on this machine";
    EXPECT_EQ(conversation->error(), "Cannot find codex. Install the Codex command-line agent so that “codex” is on "
                                     "the search path, then send again.");
    EXPECT_EQ(stateOf(*conversation, "MESSAGE-1"), State::rejected);
    EXPECT_EQ(conversation->draft(), "Try it");
}

// Quorl's own words read as Quorl's, and a send that fails gives the person
// no draft of them; the person's own message gives its text back.
TEST_F(AgentClientTest, AMessageReadsAsItsAuthorsAndOnlyThePersonsGivesTheDraftBack)
{
    const Conversation saved = save(Provider::codex);
    environment["PATH"] = "";
    makeRoot();
    if (fs::exists("/usr/bin/codex") || fs::exists("/usr/local/bin/codex"))
        GTEST_SKIP() << "a codex program is installed on this machine";
    const auto conversation = runtime(saved);
    struct Case {
        const char *name;
        DispatchRequest request;
        std::string refused;
        std::string draft;
    };
    const auto quorl = [](const char *text, const char *id, QuorlMessage author) {
        DispatchRequest request(text, std::move(author));
        request.id = id;
        return request;
    };
    const Case cases[] = {
        {"the person's", message("Try it", "MESSAGE-1"), "You \u00B7 Not sent", "Try it"},
        {"Quorl's", quorl("# Your role: Planner", "MESSAGE-2", QuorlMessage{}), "Quorl \u00B7 Not sent", ""},
        {"a compaction's", quorl("Compact the conversation.", "MESSAGE-3", QuorlMessage{"Quorl \u00B7 Compacting"}),
         "Quorl \u00B7 Compacting \u00B7 Not sent", ""},
    };
    for (const Case &one : cases) {
        SCOPED_TRACE(one.name);
        conversation->setDraft("");
        const std::string id = one.request.id;
        root->dispatchInput(*conversation, one.request);
        ASSERT_TRUE(waitUntil([&] { return !conversation->busy(); }));
        EXPECT_EQ(stateOf(*conversation, id), State::rejected);
        ASSERT_TRUE(conversation->pendingEntry(id));
        EXPECT_EQ(conversation->pendingEntry(id)->role, one.refused);
        EXPECT_EQ(conversation->draft(), one.draft);
    }
}

TEST_F(AgentClientTest, FailedHandshakeRefusesTheMessageAndTheNextSendStartsAFreshChild)
{
    FakePeerScript mismatched(FakePeer::bridge);
    mismatched.on("initialize", FakeReaction::reply(JSONValue::makeObject({{"protocolVersion", "2"}})));
    usePeer(FakePeer::bridge, mismatched);
    const Conversation saved = save(Provider::claude);
    makeRoot();
    const auto conversation = runtime(saved);
    conversation->setDraft("First try");
    root->dispatchInput(*conversation, message("First try", "MESSAGE-1"));
    ASSERT_TRUE(waitUntil([&] { return !conversation->busy(); }));
    EXPECT_EQ(conversation->error(), "Claude bridge protocol mismatch.");
    EXPECT_EQ(stateOf(*conversation, "MESSAGE-1"), State::rejected);
    EXPECT_EQ(conversation->draft(), "First try");
    EXPECT_FALSE(root->shared().connections.contains(Provider::claude));

    FakePeerScript fixed(FakePeer::bridge);
    fixed.on("turn/start", FakeReaction::reply(JSONValue::makeObject()));
    fixed.write();
    fs::copy_file(fixed.scriptFile(), mismatched.scriptFile(), fs::copy_options::overwrite_existing);
    conversation->setDraft({});
    root->dispatchInput(*conversation, message("Second try", "MESSAGE-2"));
    ASSERT_TRUE(waitUntil([&] { return !conversation->busy(); }));
    EXPECT_EQ(stateOf(*conversation, "MESSAGE-2"), State::accepted);
    EXPECT_EQ(fixed.received("initialize").size(), 1u);
    EXPECT_FALSE(conversation->error());
}

TEST_F(AgentClientTest, SendTakesAttachmentsUpToSixtyFourMebibytes)
{
    const Conversation saved = save(Provider::claude);
    environment["PATH"] = "";
    makeRoot();
    const auto conversation = runtime(saved);
    // Two files, each as large as one attachment may be; the second one
    // byte larger takes the message over the limit.
    for (const qsizetype extra : {qsizetype(0), qsizetype(1)}) {
        SCOPED_TRACE(extra);
        conversation->setOutgoing({});
        conversation->setError(std::nullopt);
        std::vector<ConversationAttachment> attachments;
        for (const qsizetype size : {qsizetype(33'554'432), qsizetype(33'554'432) + extra}) {
            ConversationAttachment attachment;
            attachment.id = "ATTACHMENT-" + std::to_string(attachments.size());
            attachment.name = "large.bin";
            attachment.mediaType = "application/octet-stream";
            attachment.data = QByteArray(size, 'x');
            // Staged files have their stored copy, as the composer makes.
            attachment.path = root->attachmentsDirectory() / (attachment.id + ".bin");
            fs::create_directories(root->attachmentsDirectory());
            std::ofstream(*attachment.path, std::ios::binary).write(attachment.data.constData(), size);
            attachments.push_back(std::move(attachment));
        }
        conversation->setStagedAttachments(attachments);
        conversation->setDraft("  Here it is \n");
        sendDraft(*root, *conversation);
        if (extra == 0) {
            ASSERT_EQ(conversation->outgoing().size(), 1u) << conversation->error().value_or("");
            EXPECT_EQ(conversation->outgoing().front().text, "Here it is");
            EXPECT_EQ(conversation->draft(), "");
        } else {
            EXPECT_TRUE(conversation->outgoing().empty());
            EXPECT_EQ(conversation->error(), "Attachments exceed 64 MB in one message. Remove some files before sending.");
        }
        ASSERT_TRUE(waitUntil([&] { return !conversation->busy(); }));
    }
}

// The send command goes exactly when the composer says the draft may go.
TEST_F(AgentClientTest, SendDraftRefusesExactlyWhenTheDraftCannotBeSubmitted)
{
    const Conversation saved = save(Provider::claude);
    environment["PATH"] = "";
    makeRoot();
    const std::vector<std::pair<std::string, std::function<void(ConversationRuntime &)>>> states{
        {"forking", [](ConversationRuntime &r) { r.setForking(true); }},
        {"history reload", [](ConversationRuntime &r) { r.setHistoryReloadRequired(true); }},
        {"unreadable local state", [](ConversationRuntime &r) { r.localStateUnreadable = true; }},
        {"staging", [](ConversationRuntime &r) { r.setStagingAttachments(1); }},
        {"blank draft", [](ConversationRuntime &r) { r.setDraft(" \n "); }},
        {"text", [](ConversationRuntime &) {}},
    };
    for (const auto &[name, change] : states) {
        SCOPED_TRACE(name);
        const auto conversation = runtime(saved);
        conversation->setOutgoing({});
        conversation->setDraft("Hello");
        change(*conversation);
        const bool submittable = conversation->canSubmitDraft();
        EXPECT_EQ(submittable, name == "text");
        sendDraft(*root, *conversation);
        EXPECT_EQ(conversation->outgoing().size(), submittable ? 1u : 0u);
        ASSERT_TRUE(waitUntil([&] { return !conversation->busy(); }));
        conversation->setForking(false);
        conversation->setHistoryReloadRequired(false);
        conversation->localStateUnreadable = false;
        conversation->setStagingAttachments(0);
    }
}

TEST_F(AgentClientTest, RecoveryCopyThatCannotBeSavedRefusesTheMessageAndKeepsTheDraft)
{
    const Conversation saved = save(Provider::claude);
    fs::create_directories(state);
    std::ofstream(state / "Composers") << "not a folder";
    makeRoot();
    const auto conversation = runtime(saved);
    conversation->setDraft("Keep me");
    root->dispatchInput(*conversation, message("Keep me", "MESSAGE-1"));

    EXPECT_EQ(conversation->error(),
              "Message not sent because its recovery copy could not be saved. Your draft is still here.");
    EXPECT_EQ(conversation->draft(), "Keep me");
    EXPECT_TRUE(conversation->outgoing().empty());
    EXPECT_FALSE(conversation->busy());
    EXPECT_FALSE(conversation->operation);

    // A message of Quorl's that never went out leaves no sender kept for it.
    DispatchRequest opening("You are the reader.", QuorlMessage{});
    opening.id = "QUORL-1";
    root->dispatchInput(*conversation, std::move(opening));
    EXPECT_TRUE(conversation->outgoing().empty());
    EXPECT_EQ(conversation->quorlSenders(), QuorlSenders());
}

// How the bridge's session notices settle a turn that was accepted.
TEST_F(AgentClientTest, SessionNoticesSettleTheTurn)
{
    struct Case {
        const char *name;
        JSONValue notice;
        std::optional<std::string> error;
        State delivery;
        std::optional<CutShortMark::Reason> mark;
    };
    const auto conversationNotice = [](const std::string &method, JSONValue params) {
        params.set("conversationId", "$params.conversationId");
        return notifyStep(method, std::move(params));
    };
    const std::vector<Case> cases{
        {"unfinished end", conversationNotice("session/ended", JSONValue::makeObject({{"unfinished", true}})),
         "Claude disconnected with unfinished work. Delivery may be unconfirmed.", State::unknown,
         CutShortMark::Reason::error},
        {"unfinished end with the program's reason",
         conversationNotice("session/ended",
                            JSONValue::makeObject({{"unfinished", true},
                                                   {"reason", "--dangerously-skip-permissions cannot be used with "
                                                              "root/sudo privileges"}})),
         "Claude disconnected with unfinished work: “--dangerously-skip-permissions cannot be used with root/sudo "
         "privileges”. Delivery may be unconfirmed.",
         State::unknown, CutShortMark::Reason::error},
        {"unfinished end asking to sign in",
         conversationNotice("session/ended", JSONValue::makeObject({{"unfinished", true},
                                                                    {"reason", "Not logged in · Please run /login"}})),
         "Claude disconnected with unfinished work: “Not logged in · Please run /login”. Sign in under Settings › "
         "Accounts, then send your message again.",
         State::unknown, CutShortMark::Reason::error},
        {"session error with the program's reason",
         conversationNotice("session/error",
                            JSONValue::makeObject({{"message", "Claude Code process exited with code 1"},
                                                   {"reason", "Error: spawn claude ENOENT"}})),
         "Claude Code process exited with code 1: “Error: spawn claude ENOENT”.", State::accepted, std::nullopt},
        {"failed result asking to sign in",
         claudeEvent(JSONValue::makeObject(
             {{"type", "result"}, {"is_error", true}, {"result", "Invalid API key · Please run /login"}})),
         "Invalid API key · Please run /login. Sign in under Settings › Accounts, then send your message again.",
         State::accepted, CutShortMark::Reason::error},
        {"finished end", conversationNotice("session/ended", JSONValue::makeObject({{"unfinished", false}})),
         std::nullopt, State::accepted, std::nullopt},
        {"usage limit", claudeEvent(JSONValue::makeObject(
                            {{"type", "rate_limit_event"},
                             {"rate_limit_info", JSONValue::makeObject({{"status", "rejected"}, {"rateLimitType", "five_hour"}})}})),
         "Claude’s subscription usage limit was reached. No API fallback has been requested.", State::accepted,
         CutShortMark::Reason::limit},
        {"failed result", claudeEvent(JSONValue::makeObject({{"type", "result"}, {"is_error", true}, {"result", "Boom."}})),
         "Boom.", State::accepted, CutShortMark::Reason::error},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        FakePeerScript bridge(FakePeer::bridge);
        bridge.on("turn/start",
                  FakeReaction::reply(JSONValue::makeObject(),
                                      {test.notice, conversationNotice("approval/request", JSONValue::makeObject(
                                                                                               {{"id", "sentinel"}}))}));
        fs::remove(bin / "node");
        usePeer(FakePeer::bridge, bridge);
        const Conversation saved = save(Provider::claude);
        makeRoot();
        const auto conversation = runtime(saved);
        root->dispatchInput(*conversation, message("Go", "MESSAGE-1"));
        // The sentinel approval arrives after the notice was applied; the
        // send itself may settle after both.
        ASSERT_TRUE(waitUntil(
            [&] { return !conversation->approvals().empty() && conversation->dispatching().empty(); }));
        EXPECT_EQ(conversation->error(), test.error);
        EXPECT_EQ(stateOf(*conversation, "MESSAGE-1"), test.delivery);
        const auto &marks = root->shared().cutShort();
        const auto mark = marks.find(saved.id);
        EXPECT_EQ(mark == marks.end() ? std::nullopt : std::optional(mark->second.reason), test.mark);
        claude.close();
        QCoreApplication::processEvents();
        root.reset();
    }
}

TEST_F(AgentClientTest, CodexTurnRunsOnItsThreadAndMessagesWithoutAThreadReachNoConversation)
{
    FakePeerScript codexPeer(FakePeer::codex);
    codexPeer.on("account/read", FakeReaction::reply(JSONValue::makeObject(
                                     {{"account", JSONValue::makeObject({{"type", "chatgpt"}})}})));
    codexPeer.on("thread/start", FakeReaction::reply(JSONValue::makeObject(
                                     {{"thread", JSONValue::makeObject({{"id", "thread-1"}})}})));
    const JSONValue turn = JSONValue::makeObject({{"turnId", "turn-1"}});
    auto with = [&](JSONValue extra) {
        JSONValue params = turn;
        for (const auto &[key, value] : *extra.objectMembers())
            params.set(key, value);
        return params;
    };
    codexPeer.on(
        "turn/start",
        FakeReaction::reply(
            JSONValue::makeObject({{"turn", JSONValue::makeObject({{"id", "turn-1"}})}}),
            {codexNotice("turn/started", JSONValue::makeObject({{"turn", JSONValue::makeObject({{"id", "turn-1"}})}})),
             codexNotice("item/completed",
                         with(JSONValue::makeObject(
                             {{"item", JSONValue::makeObject(
                                           {{"type", "userMessage"},
                                            {"id", "item-0"},
                                            {"clientId", "$params.clientUserMessageId"},
                                            {"content", JSONValue::makeArray({JSONValue::makeObject(
                                                            {{"type", "text"}, {"text", "Build it"}})})}})}}))),
             codexNotice("item/agentMessage/delta", with(JSONValue::makeObject({{"itemId", "item-1"}, {"delta", "Wor"}}))),
             requestStep("item/commandExecution/requestApproval",
                         with(JSONValue::makeObject({{"threadId", "thread-1"},
                                                     {"command", "make"},
                                                     {"availableDecisions", JSONValue::makeArray({"accept", "decline"})}})),
                         5),
             codexNotice("item/completed",
                         with(JSONValue::makeObject(
                             {{"item", JSONValue::makeObject(
                                           {{"type", "agentMessage"}, {"id", "item-1"}, {"text", "Working."}})}}))),
             requestStep("item/tool/requestUserInput", JSONValue::makeObject({{"turnId", "turn-1"}}), 6),
             notifyStep("warning", JSONValue::makeObject({{"message", "Not for any conversation."}})),
             codexNotice("turn/completed", JSONValue::makeObject({{"turn", JSONValue::makeObject(
                                                                              {{"id", "turn-1"}, {"status", "completed"}})}}))}));
    usePeer(FakePeer::codex, codexPeer);
    const Conversation saved = save(Provider::codex);
    const Conversation waiting = save(Provider::codex);
    makeRoot();
    const auto conversation = runtime(saved);
    root->dispatchInput(*conversation, message("Build it", "MESSAGE-1"));
    ASSERT_TRUE(waitUntil([&] { return !conversation->approvals().empty(); }));
    EXPECT_EQ(conversation->record().sessionID, "thread-1");
    EXPECT_EQ(conversation->turnID(), "turn-1");
    EXPECT_EQ(conversation->pendingEntry("item-1")->text, "Wor");
    EXPECT_EQ(conversation->approvals().front().title, "Approve command");
    auto answer = answerApproval(*root, conversation, conversation->approvals().front().id, true, {}, std::nullopt);
    ASSERT_TRUE(answer);
    runTask(std::move(*answer));

    ASSERT_TRUE(waitUntil([&] { return !conversation->turnID() && codexPeer.answer(6).has_value(); }));
    EXPECT_EQ((*codexPeer.answer(5))["result"], JSONValue::makeObject({{"decision", "accept"}}));
    EXPECT_EQ((*codexPeer.answer(6))["error"]["code"].integer(), -32601);
    EXPECT_EQ(conversation->pendingEntry("item-1")->text, "Working.");
    EXPECT_EQ(stateOf(*conversation, "MESSAGE-1"), State::consumed);
    EXPECT_TRUE(conversation->needsAttention());
    for (const auto &other : {conversation, runtime(waiting)})
        for (const TranscriptEntry &entry : other->pendingEntries())
            EXPECT_NE(entry.role, "Provider warning");
    EXPECT_TRUE(runtime(waiting)->approvals().empty());

    const JSONValue start = codexPeer.onlyParams("thread/start");
    EXPECT_EQ(start["cwd"].string(), project.string());
    EXPECT_EQ(start["modelProvider"].string(), "openai");
    const JSONValue turnStart = codexPeer.onlyParams("turn/start");
    EXPECT_EQ(turnStart["threadId"].string(), "thread-1");
    EXPECT_EQ(turnStart["clientUserMessageId"].string(), "MESSAGE-1");
    EXPECT_EQ(turnStart["input"],
              JSONValue::makeArray({JSONValue::makeObject({{"type", "text"}, {"text", "Build it"}})}));
    const JSONValue started = codexPeer.started();
    EXPECT_EQ(started["arguments"],
              JSONValue::makeArray({"app-server", "--stdio", "-c", "model_provider=\"openai\""}));
    EXPECT_EQ(codexPeer.received("initialized").size(), 1u);
}

TEST_F(AgentClientTest, TurnInFlightSurvivesARestartOnTheSameState)
{
    FakePeerScript bridge(FakePeer::bridge);
    bridge.on("turn/start", FakeReaction::hangs());
    usePeer(FakePeer::bridge, bridge);
    const Conversation saved = save(Provider::claude);
    makeRoot();
    root->dispatchInput(*runtime(saved), message("Keep this safe", "MESSAGE-1"));
    ASSERT_TRUE(waitUntil([&] { return bridge.received("turn/start").size() == 1; }));

    root.reset();
    claude.close();
    makeRoot();
    const auto restored = runtime(saved);
    ASSERT_TRUE(restored);
    ASSERT_EQ(restored->outgoing().size(), 1u);
    EXPECT_EQ(restored->outgoing().front().id, "MESSAGE-1");
    EXPECT_EQ(restored->outgoing().front().text, "Keep this safe");
    EXPECT_EQ(restored->outgoing().front().state, State::unknown);
}

TEST_F(AgentClientTest, RealBridgeScriptSpeaksTheSameContract)
{
    resources.development = testSourcePath("../resources");
    environment["QUORL_CLAUDE_SDK"] = testSourcePath("bridge/replying_sdk.mjs");
    const Conversation saved = save(Provider::claude);
    makeRoot();
    const auto conversation = runtime(saved);
    root->dispatchInput(*conversation, message("Hello bridge", "MESSAGE-1"));

    ASSERT_TRUE(waitUntil([&] { return conversation->pendingEntry("MESSAGE-1-reply") != nullptr; }))
        << conversation->error().value_or("no error");
    EXPECT_EQ(conversation->pendingEntry("MESSAGE-1-reply")->text, "Replied by the scripted SDK.");
    EXPECT_TRUE(waitUntil([&] { return conversation->record().sessionID == "replying-session"; }));
    EXPECT_EQ(stateOf(*conversation, "MESSAGE-1"), State::consumed);
    EXPECT_EQ(root->shared().claudeBinary, "/opt/claude/bin/claude");
    EXPECT_FALSE(conversation->error());
}

} // namespace
} // namespace quorl::testing
