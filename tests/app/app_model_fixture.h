#pragma once

#include "app/agents/agent_client.h"
#include "app/model/app_model.h"
#include "app/new_project_folder.h"
#include "app/recent_projects.h"
#include "core/notification_hub.h"
#include "core/rpc/rpc_connection.h"
#include "governance/governance_library.h"
#include "platform/desktop/system_activity.h"
#include "platform/watching/inotify_file_watching.h"
#include "support/manual_clock.h"

#include <QTemporaryDir>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorl {
class GovernanceUpdates;
}

namespace quorl::testing {

// A connection whose requests the test answers; it records what was sent
// and whether it was closed.
class ScriptedConnection final : public RPCConnection {
public:
    std::vector<std::pair<std::string, JSONValue>> requests;
    std::function<JSONValue(const std::string &, const JSONValue &)> answer;
    // While set and not finished, every request waits for it before it is
    // answered, as a request an agent has not answered yet.
    std::shared_ptr<ConnectionStart> hold;
    int closes = 0;

    void start(const std::string &, const std::vector<std::string> &, const Environment &) override {}
    QCoro::Task<JSONValue> request(std::string method, JSONValue params, Duration, CancellationToken) override;
    void write(const JSONValue &) override {}
    void close() override { ++closes; }
};

// The agent client of the tests: starts succeed or fail as told, and every
// dispatched message is kept.
class RecordingAgentClient final : public AgentClient {
public:
    struct Dispatch {
        QUuid conversation;
        DispatchRequest request;
    };

    std::vector<Dispatch> dispatches;
    std::vector<Provider> starts;
    std::optional<std::string> startFailure;
    std::vector<QUuid> interrupts;
    int refreshes = 0;
    // The explicitReload flag of each refresh, in order.
    std::vector<bool> explicitReloads;
    // What a dispatch leaves in its runtime (an outgoing state, an error)
    // before its end; nothing by default.
    std::function<void(ConversationRuntime &, const DispatchRequest &)> onDispatch;
    // While set, each dispatch's end stays open until the test finishes it.
    bool holdDispatches = false;
    std::vector<std::shared_ptr<ConnectionStart>> ends;

    QCoro::Task<void> start(AppModel &model, Provider provider) override;
    void claudeMessage(AppModel &, const JSONValue &) override {}
    QCoro::Task<JSONValue> claudeRequest(AppModel &, RPCIncomingRequest) override;
    void codexMessage(AppModel &, const JSONValue &) override {}
    std::shared_ptr<ConnectionStart> dispatchInput(AppModel &model, ConversationRuntime &runtime,
                                                   DispatchRequest request) override;
    QCoro::Task<void> refresh(AppModel &, ConversationRuntime &, bool) override;
    QCoro::Task<void> interruptCurrentWork(AppModel &, ConversationRuntime &runtime) override;
    std::map<std::string, std::string> environment(const AppModel &) const override;
};

// Counts the holds that are alive.
class CountingActivity final : public SystemActivity {
public:
    int begun = 0;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    std::string reason;

    std::unique_ptr<Hold> begin(const std::string &reason) override;
};

// A temporary home with a state directory in it, and everything a root
// model is built from.
class AppModelFixture {
public:
    AppModelFixture();
    // What the model left running when the test ended (a setup refresh
    // writing the project's files on a pool thread, a record write on a
    // store's worker) ends before the temporary home goes, so that nothing
    // puts a folder of it back once the test is over.
    ~AppModelFixture();

    QTemporaryDir temporary;
    std::filesystem::path home;
    std::filesystem::path state;
    ManualClock clock;
    NotificationHub hub;
    InotifyFileWatching watching;
    RecordingAgentClient client;
    CountingActivity activity;
    ScriptedConnection codex;
    ScriptedConnection claude;
    std::vector<std::string> arguments{"quorl"};
    std::map<std::string, std::string> environment;
    BrowserDesktop *browserDesktop = nullptr;
    // The desktop parts the root is given; none by default.
    DesktopNotifications *notifications = nullptr;
    DesktopPresence *presence = nullptr;
    ApplicationCatalog *applications = nullptr;
    // The record of library changes the root is given; none by default.
    std::shared_ptr<GovernanceUpdates> governanceUpdates;
    // What the folder chooser answers; none by default.
    std::function<std::optional<std::filesystem::path>()> chooseFolder;
    // What the new-project folder chooser answers; none by default.
    std::function<std::optional<std::filesystem::path>(const NewProjectFolderRequest &)> chooseNewProjectFolder;
    // The patterns, principles and matcher the models are given; none by
    // default.
    std::shared_ptr<GovernanceLibrary> governance;
    // Whether the models take the Claude program for one that refuses Full
    // access, as it does run as root.
    bool claudeRefusesFullAccess = false;

    std::shared_ptr<const AppServices> services() ;
    std::unique_ptr<AppModel> makeRoot(bool restoreProject = true, bool persistLocalState = true,
                                       std::optional<std::filesystem::path> stateDirectory = std::nullopt);

    // The runtime of a new Claude conversation, listed last in the model's
    // conversations.
    std::shared_ptr<ConversationRuntime> listConversation(AppModel &model, const std::string &title,
                                                          const std::string &project,
                                                          std::optional<std::string> workflowProject = std::nullopt);
    // The session's record once its open, which runs off the main thread,
    // has ended.
    static std::shared_ptr<ProjectStore> settledRecord(AppModel &session);
    // A saved conversation in the state directory's conversation list.
    Conversation saveConversation(const std::string &project, const std::string &title);
    // A project folder in the home, with the record a session opens already
    // made for it (and so the project's id written).
    std::filesystem::path makeProject(const std::string &name) const;
    // A bare folder in the home.
    std::filesystem::path makeFolder(const std::string &name) const;
    std::string read(const std::filesystem::path &file) const;
    void write(const std::filesystem::path &file, const std::string &text) const;
    // A sign-in file that shows the email as signed in.
    void signIn(const std::filesystem::path &file, const std::string &email) const;
};

// Puts the test's own list of recent projects (names, colours) in place of
// the one the model keeps. Opening a project lists it among the recent ones
// on a worker; landing after the test's list, that would replace it, so the
// model's own work on the list ends first.
void replaceRecentProjects(AppModel &model, std::vector<RecentProject> entries);

} // namespace quorl::testing
