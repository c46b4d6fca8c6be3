#pragma once

#include "app/agent_client_fixture.h"
#include "lifecycle/engine/engine_wiring.h"
#include "record/operations/conversation_operations.h"
#include "record/project_store.h"
#include "record/uuid_text.h"
#include "record_builders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorl::testing {

// Claude conversations of a project whose tool calls reach the real engine
// through the fake bridge, with the real record behind it. The bridge makes
// every call of one run in order, as the agents of the given conversations
// would, and answers every later turn (the envelopes the tools deliver)
// with an empty result.
class ConversationToolsTest : public AgentClientTest {
protected:
    struct Call {
        Conversation caller;
        std::string tool;
        JSONValue arguments;
    };

    ConversationToolsTest();
    ~ConversationToolsTest() override;

    // A saved conversation of the project; call before open().
    Conversation member(ConversationRole role, std::optional<ConversationAbout> about = std::nullopt);
    void open();
    ProjectStore &store() const { return *session->record(); }

    // A record with a fixed id ("000000e1-…" for "e1").
    template<typename T>
    T add(T record, std::string_view leading)
    {
        record.id = fixedID(leading);
        return runTask(store().insert(std::move(record)));
    }
    // The conversation's role-conversation row, as the engine would make it.
    void row(const Conversation &conversation);
    void row(const QUuid &id, ConversationRole role, std::optional<ConversationAbout> about = std::nullopt);
    void runSQL(const std::string &sql);

    // Runs the calls through the bridge, once per test, and answers each
    // call's reply: its result, or {"error": sentence}.
    std::vector<JSONValue> run(const std::vector<Call> &calls);
    // The texts of the turns the bridge was sent for the conversation.
    std::vector<std::string> turns(const QUuid &conversation) const;

    static AgentToolSubject subject(const ConversationAbout &about);
    static std::string lower(const QUuid &id);

    FakePeerScript bridge{FakePeer::bridge};
    EngineWiring engines;
    AppModel *session = nullptr;
};

} // namespace quorl::testing
