#pragma once

#include "app/add_on.h"
#include "app/conversations/conversation_navigation.h"
#include "app/conversations/local_state_writes.h"
#include "app/conversations/runtime_list.h"
#include "app/model/app_services.h"
#include "app/model/observable_model.h"
#include "app/project_setup_state.h"
#include "app/setup_refresh_chain.h"
#include "conversations/lifecycle/lifecycle_acting.h"
#include "conversations/transcript/cut_short_mark.h"
#include "core/conversations/conversation_role.h"
#include "core/conversations/provider.h"
#include "core/rpc/agent_tool_subject.h"
#include "core/scheduled/scheduled_message.h"
#include "core/time/date.h"
#include "core/workspace_section.h"
#include "platform/theme/project_palette.h"
#include "record/setup/setup_part.h"
#include "registry/registry_review_target.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorl {

class AgentToolHandler;
class AppLog;
class AppShared;
struct AgentDefaults;
struct AppSettings;
struct ClaudeAccountProblem;
struct ClaudeAccountSlot;
struct ClaudeSignIn;
class ConnectionStart;
struct ContextLimits;
struct Conversation;
struct ConversationHistorySelection;
class ConversationRuntime;
struct DispatchRequest;
class JSONValue;
class TerminalSession;
class ConversationRepository;
struct CompactionReason;
class EngineHooks;
class QueueHooks;
class ProjectManagerPanel;
class ProjectStore;
class RPCConnection;
struct RPCIncomingRequest;
struct ConversationLocalState;
struct GovernanceItem;
struct ProjectWindowState;
struct NewProjectFolder;

// What closing a session's last window must do.
struct ProjectCloseDecision {
    enum class Kind { closeNow, askFirst };

    Kind kind = Kind::closeNow;
    int workingConversations = 0;
    int runningTasks = 0;

    bool operator==(const ProjectCloseDecision &) const = default;
};

// The application's observable model. One root is built at launch; every
// open project gets a child model, its session, that shares the root's
// state and connections. Main thread only; every assignment of a published
// field is announced through willChange() before the value changes, and the
// shared state's announcements are forwarded the same way.
class AppModel : public ObservableModel, public LifecyclePromptModel {
    Q_OBJECT

public:
    static constexpr const char *defaultStateFolderName = "Quorl Native POC";
    static constexpr const char *stateDirectoryVariable = "QUORL_NATIVE_STATE_DIR";
    // The desktop entry the application is installed under; it opens web
    // links, but is never offered as a browser.
    static constexpr const char *desktopID = "quorl.desktop";
    static constexpr const char *storageUnavailable = "Native conversation storage is unavailable.";
    // In the state folder.
    static constexpr const char *conversationListFileName = "quorl.sqlite";
    static constexpr const char *projectNeededForConversation =
        "A new conversation starts in a project: open a project folder first.";
    // What opening a folder that is not there says, naming it: the person
    // may have handed it over from a terminal long after choosing it.
    static std::string folderMissing(const std::filesystem::path &folder);
    static constexpr std::string_view accountRead = "account/read";
    static constexpr std::string_view accountLogout = "account/logout";

    // The root. The connections are not started; they start on first use.
    AppModel(RPCConnection &codex, RPCConnection &claude, std::shared_ptr<const AppServices> services,
             std::optional<std::filesystem::path> stateDirectory, bool restoreProject,
             bool automaticallyDeliverSchedules, bool persistLocalState, std::optional<bool> runsQueue);
    // A session of the parent's root.
    static std::shared_ptr<AppModel> makeSession(AppModel &parent);
    ~AppModel() override;

    // The state directory the root takes when none is given.
    static std::filesystem::path defaultStateDirectory(const AppServices &services);

    AppShared &shared() const { return *m_shared; }
    AppModel *parentModel() const { return m_parent; }
    AppModel &root() { return m_parent ? *m_parent : *this; }
    const AppServices &services() const { return *m_services; }

    // Published fields.
    WorkspaceSection section() const { return m_section; }
    void setSection(WorkspaceSection value);
    int workspaceRevision() const { return m_workspaceRevision; }
    void setWorkspaceRevision(int value) { assign(m_workspaceRevision, value); }
    const std::optional<QUuid> &selection() const { return m_selection; }
    void setSelection(std::optional<QUuid> value);
    const std::optional<std::filesystem::path> &project() const override { return m_project; }
    // Saves the workspace, then opens or closes the project's record.
    void setProject(std::optional<std::filesystem::path> value);
    const std::shared_ptr<ProjectStore> &record() const override { return m_record; }
    // The open record when the conversation's workflow project, else its
    // project, is this session's project folder; callers compare it by
    // identity.
    std::shared_ptr<ProjectStore> record(const ConversationRuntime &runtime) const;
    // Rebuilds the project's engine and registers the record's routes.
    void setRecord(std::shared_ptr<ProjectStore> value);
    QueueHooks *queue() const { return m_queue.get(); }
    const std::optional<std::string> &recordIssue() const { return m_recordIssue; }
    void setRecordIssue(std::optional<std::string> value);
    // What the pages act through in place of the engine; empty at creation.
    std::shared_ptr<LifecycleActing> pageActions;
    // The page actions of the open record: `pageActions` when set, else the
    // engine's; throws the record's issue, else "No project record is
    // open.", when there are none. Asked at the moment of acting, so a
    // replaced engine is never used.
    std::shared_ptr<LifecycleActing> actions() override;
    const ProjectSetupState &projectSetup() const { return m_projectSetup; }
    void setProjectSetup(ProjectSetupState value);
    bool pendingProjectSheet() const { return m_pendingProjectSheet; }
    void setPendingProjectSheet(bool value)
    {
        ++m_projectSheetAsks;
        assign(m_pendingProjectSheet, value);
    }
    int windowCount() const { return m_windowCount; }
    void setWindowCount(int value) { assign(m_windowCount, value); }
    const std::optional<std::string> &issue() const { return m_issue; }
    // The registry pattern a pattern-install link asked for; the project
    // window shows its review while it is set and clears it on closing.
    const std::optional<RegistryReviewTarget> &installTarget() const { return m_installTarget; }
    void setInstallTarget(std::optional<RegistryReviewTarget> value);
    // Logs each new text.
    void setIssue(std::optional<std::string> value);
    // Adds a sentence to the shared start-up problems, which every project
    // window shows, and logs it; a sentence said already is not said again.
    void reportStartUpProblem(std::string sentence);
    // Takes the sentence back once what it said no longer holds.
    void withdrawStartUpProblem(const std::string &sentence);
    // What the user defaults file at `file` is told of its write-backs:
    // while it cannot be written, every window says so beside the state
    // files' problems.
    std::function<void(bool written)> userDefaultsTeller(std::filesystem::path file);
    // The name windows give the project: the name its settings file gives,
    // else its folder's name; "Quorl" without a project.
    std::string projectName() const;
    const std::shared_ptr<TerminalSession> &terminal() const { return m_terminal; }
    void setTerminal(std::shared_ptr<TerminalSession> value);
    bool showTerminal() const { return m_showTerminal; }
    void setShowTerminal(bool value) { assign(m_showTerminal, value); }

    // Unpublished fields.
    bool runsQueue() const { return m_runsQueue; }
    bool automaticallyDeliverSchedules() const { return m_automaticallyDeliverSchedules; }
    const std::filesystem::path &stateDirectory() const { return m_stateDirectory; }
    const std::filesystem::path &attachmentsDirectory() const { return m_attachmentsDirectory; }
    AppLog &log() const { return *m_log; }
    // For tasks that may outlive the model.
    const std::shared_ptr<AppLog> &sharedLog() const { return m_log; }
    ConversationRepository *repository() const { return m_repository.get(); }
    RPCConnection &codex() const { return *m_codex; }
    RPCConnection &claude() const { return *m_claude; }
    RPCConnection &connection(Provider provider) const { return provider == Provider::claude ? *m_claude : *m_codex; }
    // The engine as a share: whoever waits on it holds it meanwhile. Views
    // reach it only through the engine's handle.
    std::shared_ptr<AgentToolHandler> agentTools() const;
    std::shared_ptr<EngineHooks> engine() const { return m_engine; }
    bool stateDirectoryIsDefault() const { return m_stateDirectoryIsDefault; }

    std::optional<std::array<double, 4>> windowFrame;
    bool closingWithAgents = false;
    // The tail of the session's chain of setup refreshes.
    SetupRefreshChain projectSetupTask;
    std::function<void()> revealWorkspace;
    // Set by the view that shows the session's terminal: puts the keyboard
    // in it, as a terminal the person asked for takes what they type next.
    std::function<void()> revealTerminal;
    Provider provider = Provider::claude;
    ConversationNavigationState conversationNavigation;

    // Shared state and its saves.
    const AppSettings &settings() const;
    // The settings' defaults for a role's new conversation on a provider:
    // Auto-edit in place of the Full access the Claude program refuses
    // here.
    AgentDefaults agentDefaults(ConversationRole role, Provider provider) const;
    // What a Claude send in Full access says where the Claude program
    // refuses it.
    static constexpr const char *claudeFullAccessRefused =
        "Claude refuses Full access while Quorl runs as root. Choose another permission mode in Settings › Agents "
        "and start a new conversation, or run Quorl as a regular user.";
    void setSettings(AppSettings value);
    const ContextLimits &contextLimits() const;
    void setContextLimits(ContextLimits value);
    const RuntimeList &conversations() const;
    void saveSettings();
    void saveContextLimits();
    void saveClaudeAccounts();
    void conversationsChanged();
    void refreshActivityHold();
    // Starts opening the project's record off the main thread, in place of
    // the record before: the open waits for a record another program holds
    // and migrates an older one, and the window waits for neither. The
    // record, or the sentence of its failure, is set once the open ends.
    void openRecord(const std::filesystem::path &projectRoot);
    // Ends once the record's open started last has set the record or its
    // sentence (at once when none is under way).
    QCoro::Task<void> recordSettled();
    QCoro::Task<void> loadClaudeModels();
    void rememberClaudeModels(const std::vector<JSONValue> &models);
    void rememberClaudeAccount(const JSONValue &reply);
    ClaudeSignIn claudeSignIn(const ClaudeAccountSlot &slot);
    // Starts and initialises the back-end once; callers that come meanwhile
    // wait for the same start. Throws what the start threw.
    QCoro::Task<void> connect(Provider provider);
    // The child of a back-end ended: forget its start so the next use
    // starts it again.
    void childExited(Provider provider, const std::string &reason);

    // Local state and the workspace.
    void attachLocalState(const std::shared_ptr<ConversationRuntime> &runtime);
    // Writes the conversation's local state and waits for the write, for
    // the callers that must know it is on disk before they go on (a message
    // is sent only once its recovery copy is saved, quitting keeps every
    // draft).
    bool flushLocalState(ConversationRuntime &runtime);
    // The same without waiting: the write runs in the background and its
    // outcome reaches the runtime when it ends.
    void saveLocalState(ConversationRuntime &runtime);
    bool saveConversationDrafts();
    void retryLocalState(ConversationRuntime &runtime);
    void saveWorkspace();
    void restoreWorkspace();
    // Reads the saved workspace only to learn whether it is damaged, on a
    // start that opens no window from it: a damaged file is then kept as
    // the restore keeps it, never written over.
    void checkWorkspaceFile();
    // Keeps the damaged workspace file, and says so to every window; called
    // while its read's failure is being handled.
    void keepUnreadableWorkspace();

    // Cut-short marks.
    void markCutShort(const QUuid &conversation, CutShortMark::Reason reason, std::optional<std::string> message,
                      Date at);
    void clearCutShort(const QUuid &conversation);
    void dismissCutShort(const QUuid &conversation);
    void markRunningWorkCutShortForRestart();
    void saveCutShort();
    // The listed conversations that hold a mark, newest mark first; equal
    // times keep the list's order.
    std::vector<std::pair<std::shared_ptr<ConversationRuntime>, CutShortMark>> cutShortConversations() const;
    // Sends each of these conversations that holds a mark its resume
    // prompt, in the order of cutShortConversations(), without waiting.
    void resumeCutShort(const std::vector<QUuid> &conversations);

    // Scheduled messages. The whole application has one timer, woken at the
    // earliest pending message and at least once a minute.
    // Stores the draft as a pending message for `at` and clears it; false,
    // silently, when the draft cannot be scheduled, and false with the
    // runtime's error when saving fails.
    bool schedule(ConversationRuntime &runtime, Date at);
    void armScheduleTimer();
    // Claims every pending message due at `now`, re-arms, then delivers them
    // side by side and ends when every delivery has.
    QCoro::Task<void> deliverDueSchedules(Date now);
    // Removes the message while it is still pending.
    void cancelSchedule(const ScheduledMessage &message);
    // Removes a rejected or unconfirmed message.
    void dismissScheduleFailure(const ScheduledMessage &message);

    // Compaction of Claude conversations' context. Every refusal is silent.
    // After a context refresh: settles a landed limit compaction, starts
    // one at the soft limit, or else re-arms the idle timer.
    void considerCompaction(ConversationRuntime &runtime, Date now);
    // Before the person's message goes to a conversation whose cache has
    // cooled or is about to: the compaction turn goes first.
    void compactBeforeSendingIfCold(ConversationRuntime &runtime, Date now);
    void armIdleCompaction(ConversationRuntime &runtime, Date now);
    // When an idle compaction is due (never before `now`), or none.
    std::optional<Date> idleCompactionTime(const ConversationRuntime &runtime, Date now) const;
    void compact(ConversationRuntime &runtime, const CompactionReason &reason);
    void compactionSettled(ConversationRuntime &runtime, bool landed, Date at);

    // Recent projects. Loading runs once during start-up, before any window;
    // remembering and refreshing publish their result later, from work off
    // the main thread, and word their failures into recentProjectsIssue.
    void loadRecentProjects(const std::filesystem::path &directory,
                            const std::optional<std::filesystem::path> &electronConfig);
    void rememberProject(const std::filesystem::path &project);
    // Builds every listed entry again from its path, keeping the order.
    void refreshRecentProjects();
    // After a project's name or colour was saved, so every window shows the
    // new ones: one rebuild of the recent-project entries.
    void refreshProjectIdentity() { refreshRecentProjects(); }
    // Ends once every remember and refresh asked for so far has published.
    QCoro::Task<void> recentProjectsSettled();
    // The chrome colours of the recent-projects entry with exactly this path.
    ProjectPalette projectPalette(const std::optional<std::string> &path) const;
    // Those of the model's own project.
    ProjectPalette projectPalette() const;
    // Reads the project's settings file off the main thread to decide
    // whether the project sheet is asked for, then starts a setup refresh.
    // The answer is dropped when the session moved to another project or
    // the sheet was asked for or put away meanwhile.
    void projectOpened(const std::filesystem::path &project);
    // Starts a refresh of the setup state once every earlier one has ended:
    // the engine's setup checks (with the parts asked for), else an empty
    // state when the record has no engine. The task may be awaited or
    // dropped; failures become the session's issue.
    QCoro::Task<void> refreshProjectSetup(std::set<SetupPart> requested = {});
    // Dismisses one part of setup through the session's engine; throws the
    // record's issue, else "No project record is open.", without one.
    QCoro::Task<void> dismissSetup(SetupPart part);
    // Brings CLAUDE.md's block, the skills, the commands, the manual and its
    // ignore file of the folder up to date; what it could not do becomes the
    // model's issue (never cleared here). It never throws.
    QCoro::Task<void> writeProjectKnowledge(std::filesystem::path project);

    // Sessions and conversations.
    AppModel *session(const std::filesystem::path &folder);
    AppModel *openSession(const std::filesystem::path &folder);
    void chooseProject();
    // Asks for a folder and makes it a project: a git repository with its
    // id, opened with the project sheet requested. True once it is open;
    // failures become the session's issue.
    QCoro::Task<bool> createProject();
    QCoro::Task<bool> createProject(NewProjectFolder folder);
    void openProject(const std::filesystem::path &folder);
    void showProject(const std::filesystem::path &folder, std::optional<WorkspaceSection> section);
    void closeSession(AppModel &session);
    void stopAgents();
    void cancel(const std::shared_ptr<ConversationRuntime> &runtime);
    ProjectCloseDecision closeDecision() const;
    void select(const QUuid &id);
    // An ad hoc conversation on the session's `provider`; the form with a
    // provider makes it the session's first, so the workspace keeps the
    // person's last choice.
    void newConversation();
    void newConversation(Provider chosen);
    // A role conversation on Claude in `cwd`, with the role's defaults,
    // saved and listed but not yet started: its opener records it first and
    // only then sends the opening, so no agent works on a conversation the
    // record does not know. None, with the model's issue set, when it
    // cannot be saved.
    std::shared_ptr<ConversationRuntime> createRoleConversation(ConversationRole role,
                                                                const std::optional<AgentToolSubject> &subject,
                                                                const std::filesystem::path &cwd,
                                                                const std::optional<std::string> &title);
    // A pattern's or principle's authoring conversation (app_model_documents.cpp):
    // of those naming the document in the project, the one with the latest
    // activity, earlier in the list on a tie; none when there is none.
    std::shared_ptr<ConversationRuntime> documentConversation(const GovernanceItem &item,
                                                              const std::filesystem::path &project) const;
    // Finds it, or saves and lists a new ad hoc Claude conversation for it
    // with the ad hoc defaults; none, with the model's issue, when it cannot
    // be saved. Sends nothing.
    std::shared_ptr<ConversationRuntime> openDocumentConversation(const GovernanceItem &item,
                                                                  const std::filesystem::path &project);
    // Sends one turn to the document's conversation without waiting for the
    // agent; none, sending nothing, when it cannot be opened.
    std::shared_ptr<ConversationRuntime> writeDocument(const GovernanceItem &item, const std::filesystem::path &project,
                                                       const std::string &turn);
    // Points every conversation of the file at its new place and name and
    // saves each; a failed save becomes the issue and the rest still move.
    void documentMoved(const std::filesystem::path &from, const GovernanceItem &to,
                       const std::filesystem::path &project);
    // Sends the opening as the conversation's first message, in Quorl's
    // words and its own permission mode, without waiting for the agent.
    void sendOpening(ConversationRuntime &runtime, const std::string &opening);
    // Sends the turn that set a conversation's agent to work once more, as
    // it went the first time, when it could not start; any other
    // conversation is left alone.
    void startAgain(ConversationRuntime &runtime);
    // The project manager (project_manager.cpp): asking it, with a request
    // or with the first-contact request for a part of setup, and the panel
    // that docks it in the session's windows.
    std::shared_ptr<ConversationRuntime> askProjectManager(const std::optional<std::string> &request);
    std::shared_ptr<ConversationRuntime> askProjectManager(std::optional<SetupPart> stage);
    std::shared_ptr<ConversationRuntime> projectManagerConversation() const;
    static std::string firstContactRequest(std::optional<SetupPart> stage);
    ProjectManagerPanel &projectManager() const;
    void persist(const ConversationRuntime &runtime);
    bool hasRunningWork() const;
    std::vector<std::shared_ptr<TerminalSession>> workspaceTerminals() const;
    // The terminals of the services the person started from the Services
    // page, by service id. Kept here, not by a page's board, so leaving the
    // page leaves them running; stopped at shutdown with the others.
    std::map<QUuid, std::shared_ptr<TerminalSession>> &serviceTerminals() { return m_serviceTerminals; }
    std::shared_ptr<ConversationRuntime> selected() const;
    // The conversations of the model's project, in list order.
    RuntimeList projectConversations() const;
    // The same list under the name the project panel reads it by: a
    // conversation counts for its workflow project's folder when it has one.
    RuntimeList workflowConversations() const { return projectConversations(); }
    // The models that may have a row in the project panel and the tray
    // menu: the root when a project is open in it, then every session. The
    // same whichever model is asked.
    std::vector<AppModel *> panelSessions() const;
    // Brings the open project at that folder to the front; a folder no model
    // has open does nothing.
    void focusProject(const std::string &path);
    // Shows the conversation in its project's window and brings the
    // application forward; an id no conversation has does nothing.
    void focusConversation(const QUuid &id);
    // Switches the workspace to the section, saves the workspace and brings
    // its window forward, also for the section already shown; refused with
    // the session's issue while a pattern or principle edit is unsaved.
    void navigate(WorkspaceSection section);
    // Shows the project folder in the file manager.
    void revealProject();
    // Opens the project folder in Visual Studio Code: `code` on the search
    // path, else the desktop's "code" entry. Looked up and started away
    // from the main thread; a failure becomes the session's issue.
    void openProjectInEditor();
    // Rereads the workspace: raises workspaceRevision, rebuilds the recent
    // projects and refreshes the selected conversation on Conversations.
    void reloadWorkspace();
    std::shared_ptr<ConversationRuntime> runtime(const QUuid &id) const;
    // The conversation working on a record: of the runtimes whose subject id
    // is that UUID (whatever the subject's kind or the project), the first
    // in list order with the role, else the first of any role.
    std::shared_ptr<ConversationRuntime> conversation(const QUuid &about, ConversationRole role) const;

    // Forks.
    // Copies the conversation into a new ad hoc one, whole or through the
    // selection's checkpoint, lists it first and gives it; none when the
    // fork was refused or not confirmed, with the reason in the source's
    // fork error (a fork already running is refused without one). A
    // preview forks its sample locally and calls no back-end.
    QCoro::Task<std::shared_ptr<ConversationRuntime>>
    forkConversation(std::shared_ptr<ConversationRuntime> runtime, bool preview,
                     std::optional<ConversationHistorySelection> selection);
    // Saves the conversation's record again after a history change whose
    // save failed; false, with the sentence in its history-action error,
    // when that fails too, and false without one while a fork runs.
    bool saveNativeRecord(ConversationRuntime &runtime);
    // Cuts the conversation back to just before the selection's checkpoint:
    // a Claude session is replaced and its new id saved, a Codex thread is
    // reverted in place; the transcript then reloads from saved history.
    // True when the history changed (a sample trimmed in a preview, or a
    // change whose record save or reload then failed); false when refused
    // or not confirmed, with the sentence in the history-action error, and
    // without one while a fork or rollback runs. Never throws, retries
    // nothing.
    QCoro::Task<bool> rollbackConversation(std::shared_ptr<ConversationRuntime> runtime,
                                           ConversationHistorySelection selection, bool preview);

    // Terminals and shutdown.
    // Every terminal starts here: its web links go to the browser routes,
    // mail links to the desktop and its bell to the desktop's beep. Throws
    // QuorlError when the terminal cannot be started.
    std::shared_ptr<TerminalSession> newTerminalSession(const std::filesystem::path &cwd,
                                                        const std::map<std::string, std::string> &environment,
                                                        const std::optional<std::string> &command);
    void startTerminal();
    void popOutTerminal();
    void stopFocusedTerminal();
    void runCode(const std::string &code, ConversationRuntime &runtime, bool preview);
    void reopenCodeTerminal(const std::shared_ptr<TerminalSession> &terminal);
    void closeCodeTerminal(const std::shared_ptr<TerminalSession> &terminal);
    std::shared_ptr<TerminalSession> focusedTerminal() const;
    // Records that the conversation was active at `at`; the record is
    // written at once with `flush`, else about a second later, so a stream
    // of messages writes it at most about once a second.
    void noteActivity(ConversationRuntime &runtime, Date at, bool flush);
    // Writes a conversation's pending last-activity time at once.
    void flushActivity(const QUuid &conversation);
    // A name trimmed of white space and line breaks; an empty one, or one
    // that cannot be saved, leaves the old title with the model's issue.
    void rename(ConversationRuntime &runtime, const std::string &name);
    // A failed save restores the flag as it was, absent included.
    void togglePin(ConversationRuntime &runtime);
    void shutdown();

    // Claude accounts.
    QCoro::Task<void> readClaudeAccount();
    QCoro::Task<void> readClaudeAccount(ClaudeAccountSlot slot);
    void signInToClaude(const ClaudeAccountSlot &slot);
    QCoro::Task<void> signOutOfClaude();
    std::optional<std::filesystem::path> claudeConfigDirectory(const ConversationRuntime &runtime) const;
    std::set<std::string> signedInSlots();
    void addClaudeAccount();
    void removeClaudeAccount(const ClaudeAccountSlot &slot);
    void usageLimitHit(ConversationRuntime &runtime, std::optional<Date> resetsAt, Date now);
    void usageLimitLifted(ConversationRuntime &runtime, Date now);
    void scheduleLimitResume(const std::shared_ptr<ConversationRuntime> &runtime, Date at);
    void armLimitResumeTimers();
    void watchClaudeSignIns();
    void claudeSignInFileChanged(const std::string &slotID);
    void recordClaudeRefusal(ConversationRuntime &runtime, const std::string &code, const std::optional<std::string> &text);
    void clearClaudeRefusal(const ConversationRuntime &runtime);
    std::optional<ClaudeAccountProblem> claudeAccountProblem(const ClaudeAccountSlot &slot);

    // Add-ons.
    void refreshAddOns();
    AddOnState addOnState(AddOn::ID id) const;
    // The dictation add-on to record with, when it is wanted and can.
    std::optional<std::filesystem::path> dictelRecordApp() const;
    // Opens the dictation add-on's record link, without waiting for it;
    // false when no add-on is chosen and installed.
    bool recordDictation();
    // The MCP servers a Claude turn of this model's project gets; throws
    // when the project's credential settings cannot be read.
    JSONValue addOnMCPServers() const;

    // The environment agent processes and terminals get.
    std::map<std::string, std::string> environment() const;
    // Sends a message into a conversation through the agent client; gives
    // the attempt's end, which typed sends do not wait for.
    std::shared_ptr<ConnectionStart> dispatchInput(ConversationRuntime &runtime, DispatchRequest request);

Q_SIGNALS:
    // As a project's session starts to close, before it lets anything go:
    // a view that shows it goes now, not after the session has.
    void sessionClosing();
    // Once writeProjectKnowledge has changed files of the folder (never
    // while the application quits): what was measured of the folder before
    // is out of date. The folder goes as its bytes, which text would change
    // for a name that is not UTF-8.
    void projectKnowledgeWritten(const std::filesystem::path &project);

private:
    // Builds the conversation's local state and queues its write; none when
    // nothing is to be written (no store, an unreadable saved file) or the
    // state could not be built, whose error the runtime then shows.
    std::optional<LocalStateWrites::Queued> queueLocalState(ConversationRuntime &runtime);
    // Sends a turn that sets the conversation's agent to work, in its own
    // permission mode, without waiting for the agent; the runtime keeps it
    // until a turn of the agent completes, for startAgain, and knows
    // whether it goes `again`.
    void sendStartingTurn(ConversationRuntime &runtime, DispatchRequest request, bool again = false);
    // Sets the sentence of a rollback that may not start and gives true.
    bool rollbackRefused(ConversationRuntime &runtime, const ConversationHistorySelection &selection, bool preview);
    static QCoro::Task<std::shared_ptr<ConversationRuntime>>
    forkingConversation(QPointer<AppModel> self, std::shared_ptr<ConversationRuntime> source, bool preview,
                        std::optional<ConversationHistorySelection> selection);
    static QCoro::Task<bool> rollingBackConversation(QPointer<AppModel> self,
                                                     std::shared_ptr<ConversationRuntime> runtime,
                                                     ConversationHistorySelection selection, bool preview);
    static QCoro::Task<void> writingProjectKnowledge(QPointer<AppModel> self, std::filesystem::path project);
    static QCoro::Task<bool> creatingProject(QPointer<AppModel> self);
    static QCoro::Task<bool> creatingProject(QPointer<AppModel> self, NewProjectFolder folder);
    struct SessionOf {
        AppModel &root;
    };
    explicit AppModel(SessionOf parent);
    void startUp(std::optional<std::filesystem::path> stateDirectory, bool restoreProject, bool persistLocalState);
    void forwardSharedChanges();
    void wireConnections();
    void loadLocalState(const std::shared_ptr<ConversationRuntime> &runtime);
    void restoreLocalState(const ConversationLocalState &state, ConversationRuntime &runtime);
    void restore(const ProjectWindowState &window);
    void rewireEngine();
    void stopEngineAndQueue();
    static QCoro::Task<void> deliveringDueSchedules(QPointer<AppModel> self, Date now);
    static QCoro::Task<void> deliverSchedule(QPointer<AppModel> self, ScheduledMessage message);
    void finishSchedule(const ScheduledMessage &message, std::optional<ScheduledMessage::State> failure,
                        std::optional<std::string> error);
    void sendResumePrompt(ConversationRuntime &runtime, const CutShortMark &mark);
    void readCutShort();
    // Drops the mark and cancels the pending usage-limit resume; whether a
    // mark was there.
    bool removeCutShort(const QUuid &conversation);
    void limitResumeCheck(std::weak_ptr<ConversationRuntime> runtime, Date at);
    bool belongsToProject(const Conversation &record) const;
    std::string homeOrProjectPath() const;
    // Connects Claude and takes one "account/read" reply for the primary
    // slot into the models and the account, unless the model went away
    // meanwhile. Throws what connecting or the request threw.
    static QCoro::Task<void> readPrimaryAccountReply(QPointer<AppModel> self);
    static QCoro::Task<void> loadingClaudeModels(QPointer<AppModel> self);
    static QCoro::Task<void> readingClaudeAccount(QPointer<AppModel> self);
    static QCoro::Task<void> readingClaudeAccount(QPointer<AppModel> self, ClaudeAccountSlot slot);
    static QCoro::Task<void> signingOutOfClaude(QPointer<AppModel> self);
    static QCoro::Task<void> connecting(QPointer<AppModel> self, Provider provider);
    void primaryAccountFailed(const std::exception_ptr &failure);
    void refreshDetached(const std::shared_ptr<ConversationRuntime> &runtime);
    JSONValue accountReadParams(const std::optional<std::filesystem::path> &configDirectory) const;
    void showTerminalWindow(const std::shared_ptr<TerminalSession> &terminal, std::string title);
    void signInWatchCheck(std::weak_ptr<TerminalSession> terminal, ClaudeAccountSlot slot, int check);
    std::filesystem::path toolSignInFile() const;

    std::shared_ptr<const AppServices> m_services;
    std::shared_ptr<AppShared> m_shared;
    QPointer<AppModel> m_parent;
    QMetaObject::Connection m_sharedChanges;
    WorkspaceSection m_section = WorkspaceSection::home;
    int m_workspaceRevision = 0;
    std::optional<QUuid> m_selection;
    std::optional<std::filesystem::path> m_project;
    std::shared_ptr<ProjectStore> m_record;
    // The open of the record under way, or the last one; replaced by a
    // newer open and dropped when the project closes, so that an open that
    // ends after either sets nothing.
    std::shared_ptr<ConnectionStart> m_recordOpening;
    std::shared_ptr<EngineHooks> m_engine;
    std::shared_ptr<QueueHooks> m_queue;
    mutable std::shared_ptr<ProjectManagerPanel> m_projectManager;
    bool m_runsQueue = false;
    std::optional<std::string> m_recordIssue;
    ProjectSetupState m_projectSetup;
    bool m_pendingProjectSheet = false;
    // Raised by every opening and every change of the sheet request, so a
    // settings read that an opening started decides only while nothing
    // newer has.
    std::uint64_t m_projectSheetAsks = 0;
    int m_windowCount = 0;
    std::filesystem::path m_stateDirectory;
    bool m_stateDirectoryIsDefault = false;
    std::shared_ptr<AppLog> m_log;
    std::optional<std::string> m_issue;
    std::optional<RegistryReviewTarget> m_installTarget;
    std::shared_ptr<TerminalSession> m_terminal;
    std::map<QUuid, std::shared_ptr<TerminalSession>> m_serviceTerminals;
    bool m_showTerminal = true;
    bool m_automaticallyDeliverSchedules = false;
    std::shared_ptr<ConversationRepository> m_repository;
    std::filesystem::path m_attachmentsDirectory;
    RPCConnection *m_codex = nullptr;
    RPCConnection *m_claude = nullptr;
    // Files whose content could not be read at start-up: they are kept as
    // the person left them instead of being overwritten by defaults.
    std::set<std::string> m_unreadableFiles;
    // Why a file of the state directory is not saved over, when it could not
    // be read at start-up.
    std::optional<std::string> keptUnreadable(const std::string &fileName);
    // The file's name, so the person knows which one to fix, and the reason
    // of the exception being handled; only inside a catch.
    static std::string failedFile(const std::filesystem::path &file);
    // How the start-up problem of unreadable context limits begins; it is
    // taken back once the file is set aside.
    static constexpr std::string_view unreadableLimitsOpening = "Context limits could not be read from ";
    // Where the project's record lies, for a sentence about it.
    static std::filesystem::path recordFileOf(
        const std::filesystem::path &stateDirectory, const std::filesystem::path &projectRoot);
    // Opens the record on a thread of its own and hands its outcome to the
    // model when `opening` is still its open; finishes `opening` either way.
    static QCoro::Task<void> openingRecord(QPointer<AppModel> model, std::filesystem::path projectRoot,
        std::filesystem::path stateDirectory, std::shared_ptr<ConnectionStart> opening);
};

} // namespace quorl
