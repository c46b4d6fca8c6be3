#include "fake_peer_script.h"

#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace quorl::testing {
namespace {

JSONValue steps(const std::vector<JSONValue> &list)
{
    return JSONValue(JSONValue::Array(list.begin(), list.end()));
}

std::string readText(const std::filesystem::path &file)
{
    std::ifstream stream(file);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

} // namespace

FakeReaction FakeReaction::reply(JSONValue result, std::vector<JSONValue> after)
{
    FakeReaction reaction;
    reaction.result = std::move(result);
    reaction.after = std::move(after);
    return reaction;
}

FakeReaction FakeReaction::failure(int code, std::string message)
{
    FakeReaction reaction;
    reaction.error = JSONValue::makeObject({{"code", code}, {"message", std::move(message)}});
    return reaction;
}

FakeReaction FakeReaction::hangs()
{
    FakeReaction reaction;
    reaction.hang = true;
    return reaction;
}

FakeReaction FakeReaction::exits(int status)
{
    FakeReaction reaction;
    reaction.exit = status;
    return reaction;
}

JSONValue FakeReaction::encode() const
{
    JSONValue value = JSONValue::makeObject();
    if (!before.empty())
        value.set("before", steps(before));
    if (result)
        value.set("result", *result);
    if (error)
        value.set("error", *error);
    if (hang)
        value.set("hang", true);
    if (exit)
        value.set("exit", *exit);
    if (!after.empty())
        value.set("after", steps(after));
    return value;
}

JSONValue notifyStep(std::string method, JSONValue params)
{
    return JSONValue::makeObject({{"notify", std::move(method)}, {"params", std::move(params)}});
}

JSONValue requestStep(std::string method, JSONValue params, JSONValue id)
{
    JSONValue step = JSONValue::makeObject({{"request", std::move(method)}, {"params", std::move(params)}});
    if (!id.isNull())
        step.set("id", std::move(id));
    return step;
}

JSONValue writeStep(std::string text)
{
    return JSONValue::makeObject({{"write", std::move(text)}});
}

JSONValue exitStep(int status)
{
    return JSONValue::makeObject({{"exit", status}});
}

JSONValue signedInCodexAccount()
{
    return JSONValue::decode(R"({"account": {"type": "chatgpt"}})");
}

JSONValue runStep(std::vector<std::string> command, JSONValue cwd)
{
    JSONValue arguments = JSONValue::makeArray();
    for (std::string &word : command)
        arguments.append(std::move(word));
    JSONValue step = JSONValue::makeObject({{"run", std::move(arguments)}});
    if (!cwd.isNull())
        step.set("cwd", std::move(cwd));
    return step;
}

FakePeerScript::FakePeerScript(FakePeer peer) : m_peer(peer)
{
    EXPECT_TRUE(m_folder.isValid());
}

FakePeerScript &FakePeerScript::on(const std::string &method, FakeReaction reaction)
{
    m_methods[method].push_back(reaction.encode());
    return *this;
}

FakePeerScript &FakePeerScript::option(const std::string &key, JSONValue value)
{
    m_options[key] = std::move(value);
    return *this;
}

std::filesystem::path FakePeerScript::folder() const
{
    return std::filesystem::path(m_folder.path().toStdString());
}

void FakePeerScript::write() const
{
    JSONValue methods = JSONValue::makeObject();
    for (const auto &[method, reactions] : m_methods)
        methods.set(method, steps(reactions));
    JSONValue script(m_options);
    script.set("log", logFile().string());
    script.set("startLog", (folder() / "started.json").string());
    script.set("methods", std::move(methods));
    std::ofstream(scriptFile()) << script.encode();
}

void FakePeerScript::start(RPCConnection &connection, const RPCConnection::Environment &environment) const
{
    write();
    connection.start(python(), {program(m_peer), "--script", scriptFile().string()}, environment);
}

std::string FakePeerScript::python()
{
    return systemPython;
}

std::string FakePeerScript::program(FakePeer peer)
{
    return testSourcePath(peer == FakePeer::bridge ? "fakes/fake_bridge.py" : "fakes/fake_codex.py");
}

std::vector<JSONValue> FakePeerScript::received() const
{
    // The peer may be writing while the test reads: a line is only whole
    // once its newline is there, so a last line without one is left for the
    // next read.
    std::vector<JSONValue> messages;
    std::ifstream stream(logFile());
    for (std::string line; std::getline(stream, line);)
        if (!line.empty() && !stream.eof())
            messages.push_back(JSONValue::decode(line));
    return messages;
}

std::vector<JSONValue> FakePeerScript::received(std::string_view method) const
{
    std::vector<JSONValue> matching;
    for (JSONValue &message : received())
        if (message["method"].string() == method)
            matching.push_back(std::move(message));
    return matching;
}

JSONValue FakePeerScript::onlyParams(std::string_view method) const
{
    const std::vector<JSONValue> messages = received(method);
    EXPECT_EQ(messages.size(), 1u) << "messages of " << method;
    return messages.empty() ? JSONValue() : messages.front()["params"];
}

std::optional<JSONValue> FakePeerScript::answer(const JSONValue &id) const
{
    for (JSONValue &message : received())
        if (message["method"].isNull() && message["id"] == id)
            return std::move(message);
    return std::nullopt;
}

JSONValue FakePeerScript::started() const
{
    const std::string text = readText(folder() / "started.json");
    return text.empty() ? JSONValue() : JSONValue::decode(text);
}

} // namespace quorl::testing
