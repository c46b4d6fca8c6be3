#include "app/agents/message_dispatch.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/transcript/transcript_entry.h"
#include "end_to_end/lifecycle_fixture.h"
#include "shell/start/application_wiring.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Conversations of the person's own on the project, each answered once,
// whose agent sessions then stay open between turns.
class ProjectClosingTest : public LifecycleEndToEndTest {
protected:
    ProjectClosingTest()
    {
        scenario = withRoleFirst(std::move(scenario), R"({
            "role": "person", "match": "Say hello before the close.",
            "turns": [{"steps": [{"say": "Hello before the close."}]}]})");
    }

    // Codex unloads a thread nobody follows once it has been idle for a
    // while of its own choosing; here at once, so the test sees it go.
    void beforeStart() override
    {
        const fs::path settings = codexHome() / "config.toml";
        std::ifstream read(settings);
        const std::string kept{std::istreambuf_iterator<char>(read), std::istreambuf_iterator<char>()};
        std::ofstream(settings) << "thread_unload_delay_secs = 0\n" << kept;
    }

    std::shared_ptr<ConversationRuntime> answeredConversation(Provider provider)
    {
        session->provider = provider;
        session->newConversation();
        const std::shared_ptr<ConversationRuntime> conversation = wiring->root().shared().conversations().front();
        EXPECT_EQ(conversation->record().provider, provider);
        conversation->setDraft("Say hello before the close.");
        sendDraft(*session, *conversation);
        const auto answered = [&] {
            const TranscriptEntries &entries = conversation->entries();
            return !conversation->busy() && std::any_of(entries.begin(), entries.end(), [](const TranscriptEntry &entry) {
                return entry.text.find("Hello before the close.") != std::string::npos;
            });
        };
        EXPECT_TRUE(awaitRecord("the answer of a conversation on " + std::string(rawValue(provider)), answered, 90s))
            << conversation->error().value_or("no error");
        return conversation;
    }

    std::vector<std::string> loadedCodexThreads() const
    {
        const JSONValue listed = runTask(wiring->root().codex().request("thread/loaded/list", JSONValue::makeObject()));
        std::vector<std::string> threads;
        for (const JSONValue &thread : listed["data"].array())
            threads.push_back(thread.string().value_or(""));
        return threads;
    }
};

// Closing the project ends its conversations' agent sessions, and the
// memory they held goes with them: none of the agent programs the bridge
// ran for them runs on, and Codex holds none of their threads. The bridge
// itself stays for the conversations of other projects.
TEST_F(ProjectClosingTest, ClosingTheProjectEndsItsConversationsAgentSessions)
{
    const auto first = answeredConversation(Provider::claude);
    const auto second = answeredConversation(Provider::claude);
    const auto codexConversation = answeredConversation(Provider::codex);
    ASSERT_FALSE(::testing::Test::HasFailure());
    const std::optional<std::int64_t> bridge = wiring->root().claude().processID();
    ASSERT_TRUE(bridge);
    std::vector<pid_t> agents;
    for (const Child &child : childrenOf(static_cast<pid_t>(*bridge)))
        agents.push_back(child.pid);
    ASSERT_EQ(agents.size(), 2u) << "the bridge does not run one agent program for each conversation";
    const std::string thread = codexConversation->record().sessionID.value_or("");
    ASSERT_FALSE(thread.empty());
    const auto holdsThread = [&] {
        const std::vector<std::string> loaded = loadedCodexThreads();
        return std::find(loaded.begin(), loaded.end(), thread) != loaded.end();
    };
    ASSERT_TRUE(holdsThread());

    wiring->root().closeSession(*session);
    session = nullptr;
    EXPECT_TRUE(waitUntil([&] { return stillRunning(agents).empty(); }, 30s))
        << stillRunning(agents).size() << " agent programs of the closed project still run";
    EXPECT_TRUE(waitUntil([&] { return !holdsThread(); }, 30s)) << "Codex still holds the closed project's thread";
    EXPECT_EQ(wiring->root().claude().processID(), bridge);
    EXPECT_EQ(service->failures(), std::vector<std::string>());
}

} // namespace
} // namespace quorl::testing
