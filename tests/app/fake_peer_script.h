#pragma once

#include "core/json/json_value.h"
#include "core/rpc/rpc_connection.h"

#include <QTemporaryDir>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl::testing {

// What a fake peer does for one call of a method: steps before the answer,
// the answer (a result, an error, none at all, or an exit), steps after.
// Without result, error, hang or exit the result is an empty object.
struct FakeReaction {
    std::vector<JSONValue> before;
    std::optional<JSONValue> result;
    std::optional<JSONValue> error;
    bool hang = false;
    std::optional<int> exit;
    std::vector<JSONValue> after;

    static FakeReaction reply(JSONValue result, std::vector<JSONValue> after = {});
    static FakeReaction failure(int code, std::string message);
    static FakeReaction hangs();
    static FakeReaction exits(int status);

    JSONValue encode() const;
};

// Steps of a reaction. In their values (and in a result or error) the text
// "$params.a.b" stands for a member of the incoming params, "$id" for the
// request's id and "$answer.a.b" for the application's answer to the
// reaction's latest request step.
JSONValue notifyStep(std::string method, JSONValue params);
// Waits for the application's answer before the next step; without an id
// the peer numbers its requests from 1000.
JSONValue requestStep(std::string method, JSONValue params, JSONValue id = nullptr);
JSONValue writeStep(std::string text);
JSONValue exitStep(int status);
// Runs a command in the folder (the peer's own when null) and waits for it,
// as an agent's shell would; "$params.cwd" is the turn's working folder.
JSONValue runStep(std::vector<std::string> command, JSONValue cwd = nullptr);
// Codex's answer to "account/read" for an account signed in with ChatGPT.
JSONValue signedInCodexAccount();

enum class FakePeer { bridge, codex };

// A fake agent back-end with its script and its log of every message it
// received, in a temporary folder of its own.
class FakePeerScript {
public:
    explicit FakePeerScript(FakePeer peer);

    // Adds the reaction for the method's next call; the last one repeats.
    FakePeerScript &on(const std::string &method, FakeReaction reaction);
    // A top-level script option, such as "requireInitialized".
    FakePeerScript &option(const std::string &key, JSONValue value);

    std::filesystem::path folder() const;
    std::filesystem::path scriptFile() const { return folder() / "script.json"; }
    std::filesystem::path logFile() const { return folder() / "received.jsonl"; }

    // Writes the script and starts the peer on the connection, with the
    // script named by argument.
    void start(RPCConnection &connection, const RPCConnection::Environment &environment = {}) const;
    // Writes the script; for starting the peer some other way, with the
    // script named by the variable QUORL_FAKE_SCRIPT.
    void write() const;
    static std::string python();
    static std::string program(FakePeer peer);

    // Every message the peer received so far, in order.
    std::vector<JSONValue> received() const;
    // The requests and notifications of one method, in order.
    std::vector<JSONValue> received(std::string_view method) const;
    // The params of the only message of a method; fails the test when there
    // is not exactly one.
    JSONValue onlyParams(std::string_view method) const;
    // The application's answer to the peer's request with this id.
    std::optional<JSONValue> answer(const JSONValue &id) const;
    // The arguments and environment the peer was started with.
    JSONValue started() const;

private:
    FakePeer m_peer;
    QTemporaryDir m_folder;
    std::map<std::string, std::vector<JSONValue>> m_methods;
    JSONValue::Object m_options;
};

} // namespace quorl::testing
