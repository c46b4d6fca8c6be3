#pragma once

#include "app/add_on.h"
#include "app/agents/claude_account_state.h"
#include "app/agents/claude_accounts_file.h"
#include "app/agents/claude_refusal.h"
#include "app/agents/claude_sign_in.h"
#include "app/agents/model_choice.h"
#include "app/app_settings.h"
#include "app/conversations/runtime_list.h"
#include "app/model/observable_model.h"
#include "app/model/pattern_count.h"
#include "app/recent_projects.h"
#include "conversations/transcript/cut_short_mark.h"
#include "conversations/usage/context_limits.h"
#include "core/conversations/provider.h"
#include "core/scheduled/scheduled_message.h"
#include "core/time/clock.h"
#include "core/workspace_section.h"
#include "platform/browsers/browser_places.h"
#include "platform/desktop/system_activity.h"
#include "workspace/terminal_presentation.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorl {

class AppModel;
class AttentionCenter;
class BrowserCatalog;
class BrowserDesktop;
class BrowserOpener;
class BrowserRoutes;
class ConnectionStart;
class ConversationLocalStore;
class LocalStateWrites;
class ProjectWindowRegistry;
class ScheduledMessageStore;
class SharedTerminalWindow;
class SignInFileWatch;
class TerminalSession;

// What the root model and every project session share. Main thread only.
// Every assignment of a published field is announced through willChange()
// before the value changes. Assigning the settings, the context limits, the
// cut-short marks or the account slots a different value saves it at once
// through the host; an equal value writes nothing.
class AppShared : public ObservableModel, public TerminalPresentation {
    Q_OBJECT

public:
    using OpenProjectWindow = std::function<void(const std::filesystem::path &, std::optional<WorkspaceSection>)>;
    using PatternCount = quorl::PatternCount;

    // What the browser catalogue and the opening of links are made from
    // on first use.
    struct BrowserSetup {
        Clock *clock = nullptr;
        BrowserPlaces places;
        // The user defaults file.
        std::filesystem::path userDefaults;
        BrowserDesktop *desktop = nullptr;
    };

    AppShared(ContextLimits contextLimits, BrowserSetup browsers);
    ~AppShared() override;

    QPointer<AppModel> host;

    // The file the pages keep their user defaults in, read through QSettings.
    const std::filesystem::path &userDefaults() const { return m_browserSetup.userDefaults; }

    const RuntimeList &conversations() const { return m_conversations; }
    // Every assignment makes the host take the list in.
    void setConversations(RuntimeList value);

    std::unique_ptr<AttentionCenter> attention;

    const CutShortMarks &cutShort() const { return m_cutShort; }
    void setCutShort(CutShortMarks value);
    std::unique_ptr<CutShortStore> cutShortStore;

    PatternCount registryPatternCount;

    const std::vector<RecentProject> &recentProjects() const { return m_recentProjects; }
    void setRecentProjects(std::vector<RecentProject> value);
    const std::optional<std::string> &recentProjectsIssue() const { return m_recentProjectsIssue; }
    void setRecentProjectsIssue(std::optional<std::string> value);
    std::unique_ptr<RecentProjectStore> recentProjectStore;
    RecentProjectsQueue recentProjectWork{[this](RecentProjectsQueue::Outcome outcome) {
        publishRecentProjects(std::move(outcome));
    }};
    void publishRecentProjects(RecentProjectsQueue::Outcome outcome);

    const AppSettings &settings() const { return m_settings; }
    void setSettings(AppSettings value);
    const std::optional<std::string> &settingsIssue() const { return m_settingsIssue; }
    void setSettingsIssue(std::optional<std::string> value);
    // What the start-up could not read or open in the state folder, one
    // sentence each; every project window shows them until one dismisses
    // them, since a session's own issue would reach only its window.
    const std::vector<std::string> &startUpProblems() const { return m_startUpProblems; }
    void setStartUpProblems(std::vector<std::string> value);

    const std::vector<ModelChoice> &claudeModels() const { return m_claudeModels; }
    void setClaudeModels(std::vector<ModelChoice> value);
    const std::map<std::string, std::vector<std::string>> &claudeModelEfforts() const { return m_claudeModelEfforts; }
    void setClaudeModelEfforts(std::map<std::string, std::vector<std::string>> value);
    const std::map<std::string, std::string> &claudeModelResolved() const { return m_claudeModelResolved; }
    void setClaudeModelResolved(std::map<std::string, std::string> value);
    const std::optional<std::string> &claudeModelsIssue() const { return m_claudeModelsIssue; }
    void setClaudeModelsIssue(std::optional<std::string> value);
    const ClaudeAccountState &claudeAccount() const { return m_claudeAccount; }
    void setClaudeAccount(ClaudeAccountState value);

    std::optional<std::string> claudeBinary;
    TimerHandle claudeAuthWatch;

    // The section the settings window opens on when opened from elsewhere.
    const std::optional<std::string> &requestedSettingsSection() const { return m_requestedSettingsSection; }
    void setRequestedSettingsSection(std::optional<std::string> value);
    bool claudeModelsLoading = false;

    const AddOnStates &addOns() const { return m_addOns; }
    void setAddOns(AddOnStates value);

    const ClaudeAccountsFile &claudeAccounts() const { return m_claudeAccounts; }
    void setClaudeAccounts(ClaudeAccountsFile value);
    const std::map<std::string, ClaudeAccountState> &claudeSlotAccounts() const { return m_claudeSlotAccounts; }
    void setClaudeSlotAccounts(std::map<std::string, ClaudeAccountState> value);
    const std::map<std::string, ClaudeSignIn> &claudeSignIns() const { return m_claudeSignIns; }
    void setClaudeSignIns(std::map<std::string, ClaudeSignIn> value);
    const std::map<std::string, ClaudeRefusal> &claudeRefusals() const { return m_claudeRefusals; }
    void setClaudeRefusals(std::map<std::string, ClaudeRefusal> value);
    std::map<std::string, std::unique_ptr<SignInFileWatch>> claudeSignInWatches;
    std::map<QUuid, TimerHandle> limitResumeTimers;

    const std::vector<std::shared_ptr<TerminalSession>> &codeRunSessions() const { return m_codeRunSessions; }
    void setCodeRunSessions(std::vector<std::shared_ptr<TerminalSession>> value);

    const std::vector<ScheduledMessage> &scheduledMessages() const { return m_scheduledMessages; }
    void setScheduledMessages(std::vector<ScheduledMessage> value);
    std::unique_ptr<ScheduledMessageStore> scheduleStore;
    TimerHandle scheduleTimer;
    std::map<QUuid, TimerHandle> activitySaves;
    std::map<QUuid, TimerHandle> composerSaves;
    std::unique_ptr<ConversationLocalStore> localStore;
    // Writes the drafts' files off the main thread; made with the store.
    std::unique_ptr<LocalStateWrites> localStateWrites;

    const ContextLimits &contextLimits() const { return m_contextLimits; }
    void setContextLimits(ContextLimits value);

    std::map<Provider, std::shared_ptr<ConnectionStart>> connections;
    std::unique_ptr<SystemActivity::Hold> activityHold;
    std::map<std::string, std::shared_ptr<TerminalSession>> terminalSessions;
    std::vector<std::unique_ptr<SharedTerminalWindow>> windows;
    // presentTerminalWindow and beep, the terminal views' part, come from
    // TerminalPresentation.

    const std::vector<std::shared_ptr<AppModel>> &sessions() const { return m_sessions; }
    void setSessions(std::vector<std::shared_ptr<AppModel>> value);

    bool restoringWorkspace = false;
    OpenProjectWindow openProjectWindow;
    std::function<void()> closeLauncher;
    std::function<void()> showLauncher;
    bool windowsRestored = false;
    // The launcher's window while one is shown, and the registry of the
    // project windows, which the shell owns; both absent headless.
    QPointer<QObject> launcherWindow;
    ProjectWindowRegistry *projectWindows = nullptr;
    // The floating project panel's controller, made once by the shell while
    // it configures its windows; absent headless.
    std::unique_ptr<QObject> projectPanel;
    bool terminating = false;
    // Created on first use: creating the catalogue starts a discovery.
    BrowserCatalog &browserCatalog();
    BrowserOpener &browserOpener();
    std::unique_ptr<BrowserRoutes> browserRoutes;
    // The open pattern and principle editors that hold unsaved edits; the
    // document windows keep it.
    std::set<QUuid> dirtyGovernanceEditors;

private:
    BrowserSetup m_browserSetup;
    std::unique_ptr<BrowserCatalog> m_browserCatalog;
    std::unique_ptr<BrowserOpener> m_browserOpener;
    RuntimeList m_conversations;
    CutShortMarks m_cutShort;
    std::vector<RecentProject> m_recentProjects;
    std::optional<std::string> m_recentProjectsIssue;
    AppSettings m_settings;
    std::optional<std::string> m_settingsIssue;
    std::vector<std::string> m_startUpProblems;
    std::vector<ModelChoice> m_claudeModels;
    std::map<std::string, std::vector<std::string>> m_claudeModelEfforts;
    std::map<std::string, std::string> m_claudeModelResolved;
    std::optional<std::string> m_claudeModelsIssue;
    ClaudeAccountState m_claudeAccount;
    std::optional<std::string> m_requestedSettingsSection;
    AddOnStates m_addOns;
    ClaudeAccountsFile m_claudeAccounts;
    std::map<std::string, ClaudeAccountState> m_claudeSlotAccounts;
    std::map<std::string, ClaudeSignIn> m_claudeSignIns;
    std::map<std::string, ClaudeRefusal> m_claudeRefusals;
    std::vector<std::shared_ptr<TerminalSession>> m_codeRunSessions;
    std::vector<ScheduledMessage> m_scheduledMessages;
    ContextLimits m_contextLimits;
    std::vector<std::shared_ptr<AppModel>> m_sessions;
};

} // namespace quorl
