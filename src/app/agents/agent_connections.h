#pragma once

#include "app/agents/agent_client.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// Where the agent client finds what it starts: the packaged folders (absent
// in a development build) and the source checkout's own resources, which
// serve when the packaged bridge script is missing.
struct AgentResources {
    // What is the same on every machine: the matcher script.
    std::optional<std::filesystem::path> packaged;
    std::filesystem::path development;
    // The machine's own programs: the bridge with its packages, and the
    // node runtime in "bin/node".
    std::optional<std::filesystem::path> programs;

    std::filesystem::path bridgeScript() const;
    // The packaged node runtime, taken when no node of a version the
    // bridge runs on stands on the search path.
    std::optional<std::string> packagedNode() const;
};

// The agents' environment: the process's own without the variables agents
// must not see, and a search path that puts the usual tool folders first.
std::map<std::string, std::string> agentEnvironment(std::map<std::string, std::string> processEnvironment,
                                                    const std::filesystem::path &home);

// The first executable file named `name` on the environment's search path,
// then among the candidates; none when there is none, for the caller to say
// what a person does about it.
std::optional<std::string> findExecutable(const std::map<std::string, std::string> &environment,
                                          const std::string &name, const std::vector<std::string> &candidates);

// What a Codex conversation says when no Codex is found: the package does
// not carry it, so the person installs it.
inline constexpr const char *codexMissing =
    "Cannot find codex. Install the Codex command-line agent so that “codex” is on the search path, then send "
    "again.";

// The agent client that speaks to the Claude bridge and the Codex
// app-server as child processes of the model's two connections.
class AgentConnections final : public AgentClient {
public:
    AgentConnections(std::map<std::string, std::string> processEnvironment, AgentResources resources);

    QCoro::Task<void> start(AppModel &model, Provider provider) override;
    void claudeMessage(AppModel &model, const JSONValue &message) override;
    QCoro::Task<JSONValue> claudeRequest(AppModel &model, RPCIncomingRequest request) override;
    void codexMessage(AppModel &model, const JSONValue &message) override;
    std::shared_ptr<ConnectionStart> dispatchInput(AppModel &model, ConversationRuntime &runtime,
                                                   DispatchRequest request) override;
    QCoro::Task<void> refresh(AppModel &model, ConversationRuntime &runtime, bool explicitReload) override;
    QCoro::Task<void> interruptCurrentWork(AppModel &model, ConversationRuntime &runtime) override;
    std::map<std::string, std::string> environment(const AppModel &model) const override;

private:
    QCoro::Task<void> startClaude(AppModel &model);
    QCoro::Task<void> startCodex(AppModel &model);

    std::map<std::string, std::string> m_processEnvironment;
    AgentResources m_resources;
};

} // namespace quorl
