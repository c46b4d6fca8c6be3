#include "app/agents/agent_connections.h"

#include "app/agents/agent_answers.h"
#include "app/agents/bridge_tool_calls.h"
#include "app/agents/claude_bridge_requests.h"
#include "app/agents/claude_notifications.h"
#include "app/agents/codex_notifications.h"
#include "app/agents/codex_requests.h"
#include "app/agents/message_dispatch.h"
#include "app/app_log.h"
#include "app/conversations/conversation_refresh.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "core/conversations/subscription_policy.h"
#include "core/processes/background_work.h"
#include "core/processes/node_runtime.h"
#include "core/processes/search_path.h"
#include "core/quorl_error.h"
#include "core/rpc/rpc_connection.h"

#include <unistd.h>

namespace quorl {
namespace fs = std::filesystem;
namespace {

const std::vector<std::string> codexCandidates{
    "/Applications/ChatGPT.app/Contents/Resources/codex-cli/CodexCLI.app/Contents/MacOS/codex",
    "/Applications/Codex.app/Contents/Resources/codex",
};

bool isExecutableFile(const std::string &path)
{
    std::error_code error;
    return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

fs::path AgentResources::bridgeScript() const
{
    const fs::path relative = fs::path("ClaudeBridge") / "bridge.mjs";
    std::error_code error;
    if (programs && fs::is_directory(*programs, error) && fs::exists(*programs / relative, error))
        return *programs / relative;
    return development / relative;
}

std::optional<std::string> AgentResources::packagedNode() const
{
    std::error_code error;
    if (programs && fs::is_directory(*programs, error))
        return (*programs / "bin" / "node").string();
    return std::nullopt;
}

std::map<std::string, std::string> agentEnvironment(std::map<std::string, std::string> processEnvironment,
                                                    const fs::path &home)
{
    auto environment = SubscriptionPolicy::environment(std::move(processEnvironment));
    const auto inherited = environment.find("PATH");
    std::string path = "/usr/local/bin:" + home.string() + "/.local/bin:/usr/bin:/bin:/usr/sbin:/sbin";
    // An empty or relative entry is looked up from the agent's working
    // folder, the project, where a repository could plant its own "git".
    if (inherited != environment.end()) {
        std::size_t begin = 0;
        while (begin <= inherited->second.size()) {
            const std::size_t end = std::min(inherited->second.find(':', begin), inherited->second.size());
            if (end > begin && inherited->second[begin] == '/')
                path.append(":").append(inherited->second, begin, end - begin);
            begin = end + 1;
        }
    }
    environment["PATH"] = std::move(path);
    return environment;
}

std::optional<std::string> findExecutable(const std::map<std::string, std::string> &environment,
                                          const std::string &name, const std::vector<std::string> &candidates)
{
    std::vector<std::string> paths = onSearchPath(environment, name);
    paths.insert(paths.end(), candidates.begin(), candidates.end());
    for (const std::string &path : paths)
        if (isExecutableFile(path))
            return path;
    return std::nullopt;
}

AgentConnections::AgentConnections(std::map<std::string, std::string> processEnvironment, AgentResources resources)
    : m_processEnvironment(std::move(processEnvironment)), m_resources(std::move(resources))
{
}

QCoro::Task<void> AgentConnections::start(AppModel &model, Provider provider)
{
    if (provider == Provider::claude)
        co_await startClaude(model);
    else
        co_await startCodex(model);
}

QCoro::Task<void> AgentConnections::startClaude(AppModel &model)
{
    const auto environment = this->environment(model);
    // Each node on the search path is asked its version, off the window's
    // thread: the bridge needs a recent one.
    auto node = std::make_shared<NodeRuntime>();
    auto choosing = runInBackground(
        [node, candidates = onSearchPath(environment, "node"), packaged = m_resources.packagedNode()] {
            std::optional<NodeRuntime> chosen = chooseNodeRuntime(candidates, packaged);
            if (!chosen)
                throw QuorlError("Cannot find node. Install it or use the packaged Quorl application.");
            *node = std::move(*chosen);
        });
    QPointer<AppModel> self(&model);
    co_await std::move(choosing);
    if (!self)
        co_return;
    // The shutdown closed the agents meanwhile; one started now would
    // outlive it.
    if (self->shared().terminating)
        throw QuorlError("Quorl is quitting; no agent starts now.");
    RPCConnection &connection = self->claude();
    const std::string script = m_resources.bridgeScript().string();
    connection.start(node->path, {script}, environment);
    const AgentRequest initialize = ClaudeBridgeRequests::initialize();
    const JSONValue reply = co_await connection.request(initialize.method, initialize.params);
    const std::optional<std::string> binary = ClaudeBridgeRequests::claudeBinary(reply);
    if (!self)
        co_return;
    self->shared().claudeBinary = binary;
    // Which copy of the bridge answered, and with which Claude: an installed
    // program and a build run in its checkout each have one.
    self->log().record("Claude helper started: " + node->description() + ", " + script
                           + (binary ? ", Claude at " + *binary : ""),
                       LogCategory::app);
}

QCoro::Task<void> AgentConnections::startCodex(AppModel &model)
{
    const auto environment = this->environment(model);
    const std::optional<std::string> codex = findExecutable(environment, "codex", codexCandidates);
    if (!codex)
        throw QuorlError(codexMissing);
    RPCConnection &connection = model.codex();
    connection.start(*codex, {"app-server", "--stdio", "-c", "model_provider=\"openai\""}, environment);
    const AgentRequest initialize = CodexRequests::initialize();
    co_await connection.request(initialize.method, initialize.params);
    connection.write(CodexRequests::initializedNotification());
}

void AgentConnections::claudeMessage(AppModel &model, const JSONValue &message)
{
    handleClaudeMessage(model, message);
}

QCoro::Task<JSONValue> AgentConnections::claudeRequest(AppModel &model, RPCIncomingRequest request)
{
    co_return co_await answerBridgeRequest(model, std::move(request));
}

void AgentConnections::codexMessage(AppModel &model, const JSONValue &message)
{
    handleCodexMessage(model, message);
}

std::shared_ptr<ConnectionStart> AgentConnections::dispatchInput(AppModel &model, ConversationRuntime &runtime,
                                                                 DispatchRequest request)
{
    return dispatchMessage(model, runtime, std::move(request));
}

QCoro::Task<void> AgentConnections::refresh(AppModel &model, ConversationRuntime &runtime, bool explicitReload)
{
    if (auto shared = model.runtime(runtime.id()))
        co_await refreshConversation(model, std::move(shared), explicitReload);
}

QCoro::Task<void> AgentConnections::interruptCurrentWork(AppModel &model, ConversationRuntime &runtime)
{
    co_await interruptWork(model, runtime);
}

std::map<std::string, std::string> AgentConnections::environment(const AppModel &model) const
{
    return agentEnvironment(m_processEnvironment, model.services().home);
}

} // namespace quorl
