#include "agent_client_fixture.h"

#include "app/conversations/conversation_runtime.h"
#include "core/conversations/conversation_repository.h"
#include "core/quorl_error.h"

#include <QCoreApplication>

namespace quorl::testing {

namespace fs = std::filesystem;

QCoro::Task<JSONValue> RecordingTools::call(AgentToolCall call)
{
    calls.push_back(call);
    if (call.tool == "fail")
        throw QuorlError("The tool refused the call.");
    co_return JSONValue::makeObject({{"noted", call.arguments["text"]}});
}

std::shared_ptr<EngineHooks> RecordingWiring::makeEngine(AppModel &)
{
    auto made = std::make_unique<RecordingTools>();
    latest = made.get();
    return made;
}

AgentClientTest::AgentClientTest()
    : home(temporary.path().toStdString()), state(home / "state"), project(home / "project"),
      bin(home / ".local" / "bin")
{
    fs::create_directories(project);
    fs::create_directories(bin);
    environment["HOME"] = home.string();
    resources.development = home / "resources";
}

AgentClientTest::~AgentClientTest()
{
    codex.close();
    claude.close();
    QCoreApplication::processEvents();
    root.reset();
}

void AgentClientTest::usePeer(FakePeer peer, const FakePeerScript &script)
{
    fs::create_symlink(FakePeerScript::program(peer), bin / (peer == FakePeer::bridge ? "node" : "codex"));
    script.write();
    environment["QUORL_FAKE_SCRIPT"] = script.scriptFile().string();
}

Conversation AgentClientTest::save(Provider provider, ConversationRole role, std::optional<AgentToolSubject> subject)
{
    ConversationRepository repository(state / "quorl.sqlite");
    Conversation conversation = Conversation::create(provider, project.string(), clock.now());
    conversation.title = "New conversation";
    conversation.role = role;
    conversation.subject = std::move(subject);
    repository.save(conversation);
    return conversation;
}

void AgentClientTest::makeRoot()
{
    client = std::make_unique<AgentConnections>(environment, resources);
    auto made = std::make_shared<AppServices>(clock, *client, hub, activity, watching);
    made->environment = environment;
    made->arguments = {"quorl"};
    made->home = home;
    made->lifecycle = lifecycle;
    made->governance = governance;
    made->claudeRefusesFullAccess = claudeRefusesFullAccess;
    root = std::make_unique<AppModel>(codex, claude, made, state, false, false, true, std::nullopt);
}

std::shared_ptr<ConversationRuntime> AgentClientTest::runtime(const Conversation &conversation) const
{
    return root->runtime(conversation.id);
}

DispatchRequest AgentClientTest::message(const std::string &text, const std::string &id)
{
    DispatchRequest request(text, PersonMessage{true, true});
    request.permissionMode = "bypassPermissions";
    request.id = id;
    return request;
}

std::optional<OutgoingMessage::State> AgentClientTest::stateOf(const ConversationRuntime &runtime, const std::string &id)
{
    for (const OutgoingMessage &outgoing : runtime.outgoing())
        if (outgoing.id == id)
            return outgoing.state;
    return std::nullopt;
}

JSONValue codexNotice(const std::string &method, JSONValue params)
{
    params.set("threadId", "thread-1");
    return notifyStep(method, std::move(params));
}

JSONValue claudeEvent(JSONValue event)
{
    return notifyStep("session/event",
                      JSONValue::makeObject({{"conversationId", "$params.conversationId"}, {"event", std::move(event)}}));
}

JSONValue claudeState(const std::string &loopState)
{
    return notifyStep("session/state",
                      JSONValue::makeObject({{"conversationId", "$params.conversationId"}, {"loopState", loopState}}));
}

std::vector<JSONValue> claudeReply(const std::string &text)
{
    return {claudeState("running"),
            claudeEvent(JSONValue::makeObject(
                {{"type", "assistant"},
                 {"uuid", "reply-1"},
                 {"session_id", "session-1"},
                 {"message", JSONValue::makeObject({{"content", JSONValue::makeArray({JSONValue::makeObject(
                                                                    {{"type", "text"}, {"text", text}})})}})}})),
            claudeEvent(JSONValue::makeObject({{"type", "result"},
                                               {"uuid", "result-1"},
                                               {"session_id", "session-1"},
                                               {"is_error", false},
                                               {"result", "ok"}})),
            claudeState("idle")};
}

} // namespace quorl::testing
