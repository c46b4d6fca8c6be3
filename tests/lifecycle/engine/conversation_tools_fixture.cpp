#include "conversation_tools_fixture.h"

#include "app/conversations/conversation_runtime.h"
#include "core/json/state_json.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/stretches/lifecycle_stretches.h"
#include "record/database/project_identity.h"
#include "record/sql_value.h"
#include "support/run_task.h"
#include "support/wait_until.h"

namespace quorl::testing {

ConversationToolsTest::ConversationToolsTest()
{
    std::filesystem::create_directories(project);
    placeCurrentRecord(ProjectStore::databaseURL(state, ProjectIdentity::ensure(project)));
    lifecycle = &engines;
}

// A setup refresh that is still running keeps the record, whose jobs read
// the fixture's clock, so it ends before the fixture does. So do the stretch
// keeper's pieces: one still waiting on the record when the test's process
// ends is never resumed, and its frame leaks.
ConversationToolsTest::~ConversationToolsTest()
{
    if (!root || !session)
        return;
    waitUntil([&] { return !session->projectSetupTask.isActive(); });
    // The stretch keeper's store work that a finished gate queued must end
    // too: a piece the event loop never resumes again is leaked.
    if (auto *engine = dynamic_cast<LifecycleEngine *>(session->engine().get()))
        if (auto *keeper = dynamic_cast<LifecycleStretches *>(&engine->stretches()))
            waitUntil([&] { return keeper->backlog() == 0; });
}

AgentToolSubject ConversationToolsTest::subject(const ConversationAbout &about)
{
    return {std::string(rawValue(about.kind)), storedUUID(about.id)};
}

std::string ConversationToolsTest::lower(const QUuid &id)
{
    return storedUUID(id);
}

Conversation ConversationToolsTest::member(ConversationRole role, std::optional<ConversationAbout> about)
{
    std::optional<AgentToolSubject> saved;
    if (about)
        saved = subject(*about);
    return save(Provider::claude, role, std::move(saved));
}

void ConversationToolsTest::open()
{
    usePeer(FakePeer::bridge, bridge);
    makeRoot();
    session = root->openSession(project);
    ASSERT_TRUE(session);
    runTask(session->recordSettled());
    ASSERT_TRUE(session->record());
    // The opening's refresh writes the agents' knowledge into the project
    // in the background; a case's own git commands would race its files.
    ASSERT_TRUE(waitUntil([&] { return !session->projectSetupTask.isActive(); }));
}

void ConversationToolsTest::row(const Conversation &conversation)
{
    std::optional<ConversationAbout> about;
    if (conversation.subject)
        about = ConversationAbout{*fromRawValue<ConversationAboutKind>(conversation.subject->kind),
                                  *uuidFromText(conversation.subject->id)};
    row(conversation.id, conversation.role, about);
}

void ConversationToolsTest::row(const QUuid &id, ConversationRole role, std::optional<ConversationAbout> about)
{
    runTask(store().perform([id, role, about](StoreSession &session) {
        return openConversation(session, id, role, about, Provider::claude, std::nullopt);
    }));
    // Opening times order the conversations of a role.
    clock.advance(std::chrono::seconds(1));
}

void ConversationToolsTest::runSQL(const std::string &sql)
{
    runTask(store().perform([sql](StoreSession &session) { session.database().execute(sql); }));
}

std::vector<JSONValue> ConversationToolsTest::run(const std::vector<Call> &calls)
{
    std::vector<JSONValue> steps;
    int id = 1;
    for (const Call &call : calls) {
        JSONValue params = JSONValue::makeObject({{"conversationId", uppercaseUUID(call.caller.id)},
                                                  {"tool", call.tool},
                                                  {"arguments", call.arguments}});
        if (call.caller.role != ConversationRole::adhoc)
            params.set("role", std::string(rawValue(call.caller.role)));
        if (call.caller.subject)
            params.set("subject", encodeAgentToolSubject(*call.caller.subject));
        steps.push_back(requestStep("tool/call", std::move(params), id++));
    }
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject(), std::move(steps)));
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject()));
    bridge.write();
    root->dispatchInput(*runtime(calls.front().caller), message("Go on", "MESSAGE-1"));
    const int last = id - 1;
    EXPECT_TRUE(waitUntil([&] { return bridge.answer(last).has_value(); }));
    std::vector<JSONValue> answers;
    for (int n = 1; n <= last; ++n) {
        const std::optional<JSONValue> answer = bridge.answer(n);
        if (!answer)
            answers.push_back(JSONValue());
        else if (!(*answer)["error"].isNull())
            answers.push_back(JSONValue::makeObject({{"error", (*answer)["error"]["message"]}}));
        else
            answers.push_back((*answer)["result"]);
    }
    return answers;
}

std::vector<std::string> ConversationToolsTest::turns(const QUuid &conversation) const
{
    std::vector<std::string> texts;
    for (const JSONValue &start : bridge.received("turn/start"))
        if (start["params"]["conversationId"].string() == uppercaseUUID(conversation))
            texts.push_back(start["params"]["text"].string().value_or(""));
    return texts;
}

} // namespace quorl::testing
