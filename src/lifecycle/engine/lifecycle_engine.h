#pragma once

#include "app/lifecycle_hooks.h"
#include "core/processes/cancellation_token.h"
#include "core/time/date.h"
#include "lifecycle/engine/engine_record.h"
#include "lifecycle/engine/gates/gate_start.h"
#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/tools/tool_arguments.h"
#include "record/types/role_conversation.h"
#include "record/vocabulary/vocabulary_proof.h"
#include "workspace/workspace_process.h"
#include "workspace/workspace_worktrees.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUuid>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

class AppModel;
class Clock;
class ConversationRuntime;
class EngineTask;
class EngineWork;
class GovernanceLibrary;
class LifecycleSlots;
class ProjectStore;
class RecordLookups;
class ServicesMonitor;
class StoreSession;
class StretchKeeping;
class WorkspaceWorktrees;
enum class EnvironmentUserKind;
enum class EventSubjectKind;
struct EnvironmentClosing;
struct EnvironmentClosure;
struct DeveloperAtWork;
struct MergeOutcome;
class Party;
struct ConversationOpening;
struct CreatedEnvironment;
struct Environment;
struct Epic;
struct GatePlan;
struct GateRun;
struct HousekeepingPass;
struct IsolationProof;
struct Item;
struct PickedUp;
struct ProjectCommands;
struct ReleaseDrivingReads;
struct Phase;
struct ReleasePlan;
struct Release;
struct ProjectQueueSettings;
struct Scope;
struct Service;
struct Show;
struct Surface;
struct SurfaceStopFailure;
enum class ReleaseKind;
struct Input;
struct QuestionAnswer;
enum class AgentMessageKind;

// The engine of one open project record: it answers the agents' tool calls
// with the record, opens role conversations and speaks into conversations.
// One engine lives per session while its record is open; every change of
// record builds a new one. Main thread only.
class LifecycleEngine : public EngineHooks, public LifecycleActing {
public:
    using FreeDiskKB = std::function<std::optional<std::int64_t>()>;

    // `carried` is the session's work that outlives its engines, shared by
    // each engine the session builds in turn.
    LifecycleEngine(std::shared_ptr<ProjectStore> store, const std::filesystem::path &project, AppModel *model,
                    WorkspaceWorktrees &worktrees, FreeDiskKB freeDiskKB, std::shared_ptr<EngineWork> carried);
    ~LifecycleEngine() override;

    // An absent text is ad hoc; anything but a raw value is refused.
    static ConversationRole role(const std::optional<std::string> &text);
    // The role's lower-case word, with "a " or "an " before it on request.
    static std::string title(ConversationRole role, bool article);
    // Git's output in the checkout, trimmed; git runs off the main thread
    // with a 60 s limit, and a failed run throws the runner's error.
    static QCoro::Task<std::string> git(std::filesystem::path checkout, std::vector<std::string> arguments);
    // The engine as its work holds it: every tool call, pick-up, queue step
    // and piece of background work keeps one for its whole length, so
    // nothing of the engine goes while the work waits. Engines are always
    // owned shared.
    std::shared_ptr<LifecycleEngine> held();
    std::shared_ptr<const LifecycleEngine> held() const;
    // False once stop() ran: the record closed or was replaced. The record
    // handle then refuses every step (`EngineRecord`) and `model()` is none.
    bool isOpen() const { return *m_open; }

    // The keeper of the engine's stretches, set once right after the engine
    // is built.
    void setStretches(std::unique_ptr<StretchKeeping> stretches);
    StretchKeeping &stretches() const { return *m_stretches; }
    // False for an engine built bare, without its wiring.
    bool hasStretches() const { return m_stretches != nullptr; }

    // The record as the engine's work reaches it; closed with the engine.
    const EngineRecord &store() const { return m_store; }
    const std::filesystem::path &project() const { return m_project; }
    // None once the session is gone or the engine stopped.
    AppModel *model() const;
    // The session, for a step that cannot go on without it: a stopped
    // engine ends the step with the closed-record sentence, a session that
    // is gone with `withoutApp`.
    AppModel &app(std::string_view withoutApp) const;
    WorkspaceWorktrees &worktrees() const { return m_worktrees; }
    // The project's worktrees as git lists them, its own checkout included.
    QCoro::Task<std::vector<WorkspaceWorktrees::Worktree>> projectWorktrees() const;
    std::optional<std::int64_t> freeDiskKB() const { return m_freeDiskKB ? m_freeDiskKB() : std::nullopt; }

    // Limits of the lifecycle's child commands, in seconds.
    double setupTimeout() const { return m_setupTimeout; }
    double gateTimeout() const { return m_gateTimeout; }
    double stallAfter() const { return m_stallAfter; }

    // The tool-call entry: the tool, the role's permission, the calling
    // conversation, then the handler; after a success the stretch keeper,
    // the project setup and the queue are told.
    QCoro::Task<JSONValue> call(AgentToolCall call) override;
    // Resolves and checks the calling conversation, making sure the record
    // has its role-conversation row.
    QCoro::Task<LifecycleCaller> caller(AgentToolCall call, ConversationRole role);
    // Awaits the handler of the tool by its exact name (tool_dispatch.cpp);
    // every tool but "start_planning" comes here from `call`.
    virtual QCoro::Task<JSONValue> perform(std::string tool, LifecycleCaller caller, ToolArguments arguments);
    // The handler of "start_planning", which `call` hands over itself.
    virtual QCoro::Task<JSONValue> startPlanning(LifecycleCaller caller, ToolArguments arguments);

    // Opens a role conversation about the record: saves it, writes its
    // role-conversation row, then sends the opening, so a conversation
    // whose row cannot be written never starts working.
    QCoro::Task<std::shared_ptr<ConversationRuntime>> open(ConversationRole role,
                                                           std::optional<ConversationAbout> about,
                                                           std::filesystem::path cwd, ConversationOpening opening,
                                                           std::string title);
    // The live runtime of a conversation whose working folder still exists.
    std::shared_ptr<ConversationRuntime> runtime(const std::optional<QUuid> &id) const;
    // Queues an envelope as the conversation's next turn without waiting
    // for the agent; false when nothing could be sent.
    bool deliver(const std::string &text, const QUuid &to);
    // Returns when the README says more than its title; otherwise records
    // an input for the person and throws why.
    QCoro::Task<void> requireReadmeForPlanner();
    // Checks the project's setup and publishes it while this engine's
    // record is its model's.
    QCoro::Task<std::vector<Finding>> runSetupChecks(std::set<SetupPart> requested) override;
    // "Environment 2 was closed: Its story is merged.", from the latest
    // closed environment of the folder and its closing event
    // (closed_environment.cpp).
    QCoro::Task<std::optional<std::string>> closedEnvironment(std::filesystem::path folder) override;
    // Records that the project has none of the part, with the open
    // finding's reason, else the gap, then checks the setup again.
    QCoro::Task<void> dismissSetup(SetupPart part) override;
    // The project's pattern and principle library; none leaves the setup
    // checks' patterns part unchecked.
    void setGovernance(std::shared_ptr<GovernanceLibrary> governance) { m_governance = std::move(governance); }
    const std::shared_ptr<GovernanceLibrary> &governance() const { return m_governance; }

    // The record lookups the handlers share (record_lookups.h): a live
    // record by id, an agent's id or id prefix, what a stray id names.
    RecordLookups lookups() const;

    // Review and retro (story_review.cpp, epic_retro.cpp). Where an epic's
    // retro stands, read afresh from the record and the live runtimes each
    // time; `runtime` is the retro conversation it was judged by, for the
    // three standings that have one.
    struct RetroStanding {
        enum class Kind { atWork, heldByLimit, quiet, cardWritten, notRunning };
        Kind kind;
        std::shared_ptr<ConversationRuntime> runtime;
    };
    // Opens the pattern checker of a story whose Build is complete and that
    // has no live pattern checker yet.
    QCoro::Task<std::shared_ptr<ConversationRuntime>> startReview(QUuid story);
    // Opens the retro of an epic whose gate is green; callers ask
    // retroStanding first, since this does not look for a running one.
    QCoro::Task<std::shared_ptr<ConversationRuntime>> startRetro(QUuid epic);
    QCoro::Task<RetroStanding> retroStanding(QUuid epic);
    // What the standing of an epic's retro is judged from.
    struct RetroRecord {
        bool epicLive = false;
        bool cardWritten = false;
        std::vector<RoleConversation> conversations;
    };
    // The records of many epics read in one job: a pass over every ready
    // epic of a tick asks them all, and a job per epic kept it waiting.
    QCoro::Task<std::map<QUuid, RetroRecord>> retroRecords(std::vector<QUuid> epicIDs) const;
    // The standing as retroStanding judges it, from a record read before;
    // an epic that is gone fails as there.
    RetroStanding retroStanding(const QUuid &epicID, const RetroRecord &record) const;
    // Closes the epic's open retro conversations in the record, then opens
    // a new retro.
    QCoro::Task<std::shared_ptr<ConversationRuntime>> restartRetro(QUuid epic);

    // Environments and pick-up (environment_creation.cpp, story_pick_up.cpp,
    // epic_pick_up.cpp).
    struct EnvironmentUser {
        EnvironmentUserKind kind;
        QUuid id;
    };
    // Records, adds and sets up a worktree environment. `branch` absent
    // detaches the worktree at `base` ("HEAD" when absent too).
    QCoro::Task<CreatedEnvironment> createEnvironment(std::string slug, std::optional<std::string> branch,
                                                      std::optional<std::string> base,
                                                      std::optional<EnvironmentUser> user, ProjectCommands commands);
    // The environment recorded for the epic or item, whatever its status.
    QCoro::Task<std::optional<Environment>> environment(Epic epic) const;
    QCoro::Task<std::optional<Environment>> environment(Item item) const;
    QCoro::Task<PickedUp> pickUpStory(QUuid story);
    QCoro::Task<PickedUp> pickUpEpic(QUuid epic);
    // The newest open coordinator conversation of the epic that is live.
    QCoro::Task<std::shared_ptr<ConversationRuntime>> coordinatorRuntime(Epic epic) const;
    // The conversations about each epic, read in one job, from which
    // liveCoordinator picks as coordinatorRuntime does: a pass over many
    // epics reads them once and asks what is live when it comes to each.
    QCoro::Task<std::map<QUuid, std::vector<RoleConversation>>> conversationsAboutEpics(std::vector<QUuid> epicIDs) const;
    std::shared_ptr<ConversationRuntime> liveCoordinator(std::vector<RoleConversation> rows) const;
    QCoro::Task<std::vector<std::string>> touchedPaths(QUuid id) const;
    QCoro::Task<void> completeDraft(QUuid id);
    QCoro::Task<void> warnBuildStarted(QUuid id);
    QCoro::Task<void> warnApprovedShowMoved(QUuid story, std::string head);

    // Gate plans, their trim, the end of a gate and fix items
    // (gate_plan.cpp, proportionate_gate.cpp, gate_finished.cpp,
    // fix_items.cpp). Planning and the trim only read the record.
    // The plan of a gate of `kind` on the subject `id`, or the refusal that
    // says why it cannot run.
    QCoro::Task<GatePlan> gatePlan(GateKind kind, QUuid id) const;
    // The live environment of a picked-up epic; `why` ends the refusal.
    QCoro::Task<Environment> epicEnvironment(Epic epic, std::string why) const;
    QCoro::Task<ReleasePlan> releasePlan() const;
    // The plan trimmed to what must run on `commit`, the checkout's head:
    // tests passed in an earlier run of this gate on the head's tree stand,
    // tests a smaller gate passed on that tree are counted, unless `named`
    // or `whole` say otherwise.
    QCoro::Task<GatePlan> proportionate(GatePlan plan, GateKind kind, QUuid id, std::string commit,
                                        std::vector<QUuid> named, bool whole) const;
    // Tells the conversations concerned how a finished gate ended, each at
    // most once; a red phase or epic gate nobody open can take opens a fix
    // item, a green one withdraws them.
    QCoro::Task<void> gateFinished(GateOutcome outcome, std::optional<QUuid> notify);
    QCoro::Task<void> openFixItem(GateOutcome outcome, Epic epic, std::optional<Phase> phase, std::string branch,
                                  std::string label);
    QCoro::Task<void> withdrawFixItems(GateRun green, Epic epic, std::optional<Phase> phase);

    // Gate runs (gate_start.cpp, gate_execution.cpp, gate_cancel.cpp).
    // Plans, trims and records a gate run, then runs it in the background;
    // `notify` hears how it ended, `tests` run even when they passed before.
    QCoro::Task<StartedGate> startGate(GateKind kind, QUuid subject, GateRequester requestedBy,
                                       std::optional<QUuid> notify, std::vector<QUuid> tests, bool whole);
    // Stops the run's work with the reason and returns once it has ended.
    QCoro::Task<void> stopGate(GateRun run, std::string why);
    // Runs the planned tests of the recorded run and records how it ended.
    QCoro::Task<GateOutcome> execute(GatePlan plan, GateRun run, CancellationToken cancel);
    // Who the commands run in `checkout` say they are to their children.
    WorkspaceWorktrees::Environment identity(const std::optional<Environment> &environment,
                                             const std::filesystem::path &checkout) const;
    // The folder of the run's logs beside the record.
    std::filesystem::path gateLogFolder(const QUuid &run) const;
    // Stops the runs of the gate this engine is running on the subject and
    // waits for them; how many it stopped.
    QCoro::Task<int> cancelGate(GateKind kind, QUuid subject, std::string why);

    // Services (service_tools.cpp). A service is a process an agent or the
    // person started; the engine keeps its record and stops it.
    // Stops the process by its stop command, else its pid, and marks the
    // service stopped whatever happened; why it may still run, or none.
    // The record given is the one the work that stops it holds.
    QCoro::Task<std::optional<std::string>> stopService(Service service);
    QCoro::Task<std::optional<std::string>> stopService(EngineRecord record, Service service);
    struct ServicesStopped {
        std::vector<std::string> stopped;
        // One message per service that may still run.
        std::vector<std::string> left;
    };
    // Every running service of the environment, before it closes, through
    // the record its closing took.
    QCoro::Task<ServicesStopped> stopServices(EngineRecord record, Environment before);
    // The innermost live environment whose folder holds `containing`.
    QCoro::Task<std::optional<Environment>> environment(std::filesystem::path containing);
    // Tells the services board the services changed; the service tools
    // call it after each write.
    void postServicesChanged() const;
    // Why a service's pid is not one Quorl may signal, as the end of a
    // sentence that starts with the pid; none when it runs inside the
    // service's environment (its worktree, or the project checkout when it
    // has none) and is neither Quorl nor one of its agent programs. The
    // service tools judge a pid an agent gives by it.
    QCoro::Task<std::optional<std::string>> foreignService(EngineRecord record, std::int64_t pid,
                                                           std::optional<QUuid> environmentID);
    // One pass of the service watcher: marks stopped every running service
    // whose process is gone, and returns them. Signals nothing.
    QCoro::Task<std::vector<Service>> markDeadServices(Date now);
    // The watcher that runs the passes while the engine runs; none watches
    // nothing. Set once right after the engine is built.
    void setServicesMonitor(std::weak_ptr<ServicesMonitor> monitor) { m_servicesMonitor = std::move(monitor); }
    // The session's clock; the system's without a session.
    Clock &clock() const;

    // Finishes as aborted the runs left running by the last stop. It runs
    // only after the work of the session's earlier engines has ended.
    virtual QCoro::Task<void> settleRunsCutShort();

    // Surface commands (surface_chain.cpp, surface_commands.cpp,
    // surface_stops.cpp). Both
    // queue their work on the show's surface and return at once: the
    // install of a show that holds a slot, and what follows a judged show
    // leaving its slot (its stop, then the install of the show that moved
    // up).
    void surfaceShown(const Show &show);
    void surfaceSlotReleased(const Show &show);
    // Runs the stops of the surfaces the environment's story was shown on,
    // after each surface's queued work; gives the stops that ran and
    // failed. Throws once after trying every surface when some could not
    // run at all.
    QCoro::Task<std::vector<SurfaceStopFailure>> stopSurfaces(Environment before);

    // A cleanup finding, unless one with the same what and where exists in
    // any status, dismissed included; the new finding, else none
    // (finding_once.cpp). Written through the record the caller's work
    // holds: the engine's, or the one its begun work took.
    QCoro::Task<std::optional<Finding>> recordFindingOnce(EngineRecord record, std::string what, std::string why,
                                                          std::string where);

    // Closing environments (environment_closing.cpp,
    // environment_leftovers.cpp). Stops what the environment started, keeps a
    // worktree that holds someone's uncommitted work, removes the rest and
    // closes the record; `quiet` leaves out the summary finding. One close
    // runs at a time per environment: a close asked for while another runs
    // (the hourly housekeeping meeting the end of a release) waits for it
    // and answers with nothing done of its own.
    QCoro::Task<EnvironmentClosure> closeEnvironment(Environment environment, std::string why, bool quiet);
    // The subject a failed close is warned on.
    struct WarnedSubject {
        EventSubjectKind kind;
        QUuid id;
    };
    // Closes once the environment's work is done: a failure becomes a
    // warning on `warned` and a finding, and the answer is then none.
    QCoro::Task<std::optional<EnvironmentClosure>> closeEnvironmentAfterWork(Environment environment,
                                                                             std::string why, WarnedSubject warned,
                                                                             std::optional<std::string> commit);
    // Closes, lowest index first, the live environments the item holds.
    QCoro::Task<void> dropped(QUuid item);
    // What still runs inside the worktree: terminals and agents'
    // background work, each named once, in text order.
    std::vector<std::string> leftovers(const std::filesystem::path &worktree) const;

    // The isolation proof (isolation_proof.cpp, environment_listeners.cpp):
    // two throwaway environments made, compared and closed, then a finding
    // that says whether they kept apart. Both are closed on every path.
    QCoro::Task<IsolationProof> proveIsolation();
    // "command (pid) on port" for each process listening on a port the
    // text names, sorted, once each. Throws when the text names no port or
    // the socket tables cannot be read.
    QCoro::Task<std::vector<std::string>> listeners(std::string ports) const;
    // Where the kernel's process and socket tables are read; tests point it
    // elsewhere.
    void setProcRoot(std::filesystem::path root) { m_procRoot = std::move(root); }

    // Merges and the announcements around them (story_merge.cpp,
    // merge_announcements.cpp).
    // The epic's stories that a developer still works on, in story order.
    QCoro::Task<std::vector<DeveloperAtWork>> developersAtWork(QUuid epicID) const;
    // Tells the epic's other developers at work that the story merged.
    QCoro::Task<void> announceMerge(Item story, QUuid epicID, std::string into, std::string commit);
    // Tells the epic's developers, and the coordinator when the person
    // signed off, that a re-plan stands; a first plan tells nobody.
    QCoro::Task<void> announceGreenLight(QUuid epicID, bool replan, bool automatic);
    // Merges the story's branch into its epic's branch, or into the default
    // branch for a story in no epic, records it and closes its environment.
    QCoro::Task<MergeOutcome> merge(QUuid story, Party by);

    // Housekeeping (housekeeping.cpp, housekeeping_timer.cpp; the pass and
    // its checks are functions given the engine, in housekeeping_pass.h and
    // housekeeping_checks.h). One pass over the record and the disk around
    // the project: burns, closings and the findings left to the person,
    // each noted once. The findings it added, in order. One pass runs at a
    // time; asked during a pass, it waits for that pass and answers its
    // outcome.
    QCoro::Task<std::vector<Finding>> housekeeping();
    // Arms the pass anew on the session's clock, counting through sleep:
    // `first` seconds on, then every `every` seconds; a pass that fails
    // becomes the session's issue. stop() disarms it.
    virtual void scheduleHousekeeping(double every, double first);
    // Closes the open planner conversations of a plan item once it is
    // resolved as planned and every epic of its plan has started its build
    // (planner_closing.cpp).
    QCoro::Task<void> closePlannerIfDone(QUuid plan);
    // Whether a re-plan of the epic is under way: from its first row write
    // until the re-plan is recorded, and on after a call that failed between
    // them. The queue starts and routes none of the epic's stories meanwhile.
    bool rePlanHeld(const QUuid &epicID) const { return m_rePlanHolds.contains(epicID); }
    // The holds themselves, each with the plan text from before the
    // re-plan's first write; only the re_plan tool sets and ends them.
    std::map<QUuid, std::string> &rePlanHolds() { return m_rePlanHolds; }
    // Closes, in stored order, the open planner conversations about the
    // subject.
    QCoro::Task<void> closeOpenPlanners(QUuid subject);

    // The page actions (page_actions_*.cpp): store writes, then the message
    // or the work, then a reload once every step succeeded. A follow-up that
    // fails after its record step is kept, so the same action on the same
    // subject finishes it instead of being refused by the step already done.
    std::shared_ptr<LifecycleActing> pageActions() override;
    QCoro::Task<void> answer(QUuid input, InputVerdict verdict, std::optional<std::string> note) override;
    QCoro::Task<QUuid> composeEpic(std::string title, std::vector<QUuid> stories) override;
    QCoro::Task<void> setStories(QUuid epic, std::vector<QUuid> stories) override;
    QCoro::Task<void> deleteEpic(QUuid epic) override;
    QCoro::Task<void> planEpic(QUuid epic) override;
    QCoro::Task<void> signOffEpic(QUuid epic) override;
    QCoro::Task<void> startBuild(QUuid epic) override;
    QCoro::Task<void> signOffAndStartBuild(QUuid epic) override;
    QCoro::Task<void> sendBackPlan(QUuid epic, std::string note) override;
    QCoro::Task<void> resolve(QUuid item, ItemVerdict verdict, std::optional<std::string> note) override;
    QCoro::Task<void> start(QUuid story) override;
    QCoro::Task<GateEnd> runStoryGate(QUuid story) override;
    QCoro::Task<void> cancelGate(GateKind kind, QUuid subject) override;
    QCoro::Task<GateEnd> runTest(QUuid test) override;
    QCoro::Task<void> startPlanner(QUuid item) override;
    QCoro::Task<void> answer(std::vector<QuestionAnswer> questions) override;
    QCoro::Task<void> changeAnswer(QUuid question) override;
    QCoro::Task<void> keepAnswer(QUuid question) override;
    QCoro::Task<void> editDescription(QUuid item, std::string body) override;
    QCoro::Task<void> setSettings(QUuid item, ItemSettingsChange change) override;
    QCoro::Task<void> signOff(QUuid item) override;
    QCoro::Task<void> sendBack(QUuid item, std::string note) override;
    QCoro::Task<void> deleteItem(QUuid item) override;

    // The person's message to an agent: the body in an envelope from the
    // person, sent as the conversation's next turn; nothing when it is not
    // live. Never fails.
    void tellAsPerson(const std::optional<QUuid> &conversation, AgentMessageKind kind, const std::string &body);
    // Opens a planner about the subject with the planner's brief, the
    // subject's record text and "## Now" with the instruction.
    QCoro::Task<void> openPlannerWithBrief(ConversationAbout about, std::string recordText, std::string instruction,
                                           std::string title, std::optional<std::string> prototypes);
    // The item's newest open planner role conversation, as the record has it.
    QCoro::Task<std::optional<QUuid>> openPlanner(QUuid item);
    // Tells the item's planner to write up the outcome just signed off,
    // opening one when none is open.
    QCoro::Task<void> planSignedOff(QUuid item);
    // Closes the planners of an epic once its build has started: a plan
    // item's when every epic of its plan has, a composed epic's at once.
    QCoro::Task<void> closeEpicPlannerIfDone(QUuid epic);
    // What follows a verdict on a show: the showing agent told, its surface
    // freed, and for an approved story its build warning and review.
    QCoro::Task<void> verdictGiven(Show show, InputVerdict verdict, std::optional<std::string> note);
    // The instruction a planner started from a page begins with.
    static std::string plannerStart(const Item &item);
    // The planner's instruction to write or rewrite the epic's plan.
    static std::string planEpicNow(const Epic &epic, const std::vector<Item> &stories);

    // The slots that bound how many runs of the test go at once.
    LifecycleSlots &testSlots(const QUuid &test);
    // Work in flight, cancelled by stop(): gate runs by gate-run id,
    // release starts by release id.
    void trackGateTask(const QUuid &gateRun, std::shared_ptr<EngineTask> task);
    void trackReleaseBeginning(const QUuid &release, std::shared_ptr<EngineTask> task);
    std::shared_ptr<EngineTask> gateTask(const QUuid &gateRun) const;
    // Whether any gate run of the engine is in flight.
    bool runsGates() const { return !m_gateTasks.empty(); }
    // Whether a pick-up of the story is under way, its developer not yet
    // recorded.
    bool picksUpStory(const QUuid &story) const { return m_storiesPickingUp.contains(story); }
    std::map<QUuid, std::string> &gateStops() { return m_gateStops; }
    std::set<std::string> &toldUnreadable() { return m_toldUnreadable; }

    void start() override;
    void stop() override;
    void recordTokens(const TokenCount &tokens, const QUuid &conversation, Date at) override;
    std::size_t runningGateTasks() const override;
    std::size_t runningSurfaceTasks() const override;

    // Releases (release_driving.cpp, release_beginning.cpp,
    // release_agent.cpp). One pass per queue tick: tonight's ready epics
    // become releases, moved epic branches are warned about, then the
    // release under way keeps its agent or the first started release whose
    // epics are all ready is begun, unless the disk is below the floor.
    // `read` is what the tick read already, taken while the record is as it
    // was then.
    QCoro::Task<void> driveReleases(ProjectQueueSettings settings, std::vector<std::string> &waits,
                                    std::shared_ptr<const ReleaseDrivingReads> read = nullptr);
    QCoro::Task<void> releaseTonightsReadyEpics(std::shared_ptr<const ReleaseDrivingReads> read);
    QCoro::Task<void> warnReadyEpicsMoved(std::shared_ptr<const ReleaseDrivingReads> read);
    // Records the warning unless the subject already has one with the same
    // one-line text.
    QCoro::Task<void> warnOnce(EventSubjectKind kind, QUuid id, std::string text, std::optional<std::string> commit);
    QCoro::Task<void> startRelease(QUuid release);
    QCoro::Task<void> stopRelease(QUuid release);
    // The release views' writes (release_composition_writes.cpp): a new
    // release of the kind holding the epics, whose id comes back, and one
    // change of the releases' composition; the stretches reload after each.
    QCoro::Task<QUuid> newRelease(ReleaseKind kind, std::vector<QUuid> epics);
    QCoro::Task<void> changeReleases(std::function<void(StoreSession &)> change);
    // Starts the release's beginning in a task of its own; never throws.
    void beginRelease(QUuid release);
    bool isBeginningRelease(const QUuid &release) const { return m_releaseBeginnings.contains(release); }
    std::size_t releaseBeginningsRunning() const { return m_releaseBeginnings.size(); }
    // Closes the release's environment with the reason, deletes its release
    // branch and clears the link.
    QCoro::Task<void> closeReleaseEnvironment(Release release, std::string why);
    QCoro::Task<void> startReleaseAgent(QUuid release, std::optional<WorkspaceProcess::Run> setup);
    QCoro::Task<void> keepReleaseAgent(Release release);
    QCoro::Task<std::string> releaseInstructions(Release release, Environment environment,
                                                 std::optional<WorkspaceProcess::Run> setup);
    // The text as one word of a POSIX shell command line.
    static std::string shellWord(const std::string &text);
    // After a release moved: the stretches reloaded and the queue poked, so
    // the next tick carries on. The released tool moves one too.
    void releaseMoved();

private:
    // A follow-up kept after its action's record step, by action and
    // subject: the steps still to run.
    using KeptKey = std::pair<std::string, QUuid>;
    using Rest = std::function<QCoro::Task<void>()>;
    struct KeptRest {
        std::string kept;
        std::vector<Rest> steps;
    };
    // Runs the steps in order; when one fails, it and the steps after it are
    // kept under the key and "<kept>; the rest failed: <why> Do it again to
    // finish." is thrown.
    QCoro::Task<void> restOf(KeptKey key, std::string kept, std::vector<Rest> steps);
    // With a rest kept under the key and the record still showing its step
    // done (read only then), runs it, reloads and answers true; otherwise
    // drops it and answers false.
    using StepDone = std::function<bool(StoreSession &)>;
    QCoro::Task<bool> resumed(KeptKey key, StepDone done);
    // Whether the record shows the item dropped.
    static StepDone droppedItem(QUuid item);
    // The planner's opening with its brief, the record text and the
    // prototypes line.
    QCoro::Task<ConversationOpening> plannerOpening(std::string record, std::optional<std::string> prototypes);
    // The build-starting store step, then the planners closed.
    QCoro::Task<void> startingBuild(KeptKey key, std::function<Epic(StoreSession &)> write);
    QCoro::Task<void> signingOff(QUuid item, KeptKey key, std::string kept);
    // Whether it started one: an item whose planner is open is left alone.
    QCoro::Task<bool> startingPlanner(QUuid item, std::optional<KeptKey> key);
    QCoro::Task<void> openItemPlanner(Item item, std::string instruction);
    // One more than the highest rank of the items of the priority; 0 for
    // none.
    static std::int64_t nextRank(const std::vector<Item> &unresolved, ItemPriority priority);
    QCoro::Task<void> planSentBack(QUuid epicID, Input input, std::string note);
    QCoro::Task<void> verdictTold(Show show, InputVerdict verdict, std::optional<std::string> note);
    QCoro::Task<void> verdictCarried(Show show, InputVerdict verdict);
    QCoro::Task<GateEnd> waitForGate(GateKind kind, QUuid subject);
    std::map<KeptKey, KeptRest> m_kept;

    std::map<std::string, std::string> stopCommandEnvironment() const;
    QCoro::Task<std::optional<std::string>> terminateRecorded(EngineRecord record, Service service);
    // The first runtime of the shared list with the id, live or not.
    std::shared_ptr<ConversationRuntime> firstRuntime(const QUuid &id) const;
    // The conversation's live row, made now when there is none.
    static QCoro::Task<RoleConversation> roleConversationRow(std::shared_ptr<ProjectStore> store, QUuid id,
                                                             ConversationRole role,
                                                             std::optional<ConversationAbout> about);
    // Takes back what a pick-up made before it failed with `failure`, so a
    // retry starts clean: the conversation is stopped and closed, the
    // worktree and the environment removed. Each step is tried; none of
    // their failures hides the pick-up's own, and one that leaves the
    // environment up throws it with the pick-up's failure first.
    QCoro::Task<void> undoPickUp(std::optional<Environment> environment,
                                 std::shared_ptr<ConversationRuntime> conversation, std::exception_ptr failure);
    QCoro::Task<PickedUp> pickingUpStory(Item story, std::optional<Environment> &made,
                                         std::shared_ptr<ConversationRuntime> &opened);
    QCoro::Task<PickedUp> pickingUpEpic(Epic epic, std::optional<Environment> &made,
                                        std::shared_ptr<ConversationRuntime> &opened);
    // The project's commands and a role's skill text, read off the main
    // thread.
    QCoro::Task<ProjectCommands> loadCommands() const;
    static QCoro::Task<std::optional<std::string>> skillText(ConversationRole role);
    // Removes the worktree when this creation made it and marks the record
    // removed; `failure` is what the caller rethrows, unless marking fails
    // too.
    QCoro::Task<void> discardEnvironment(Environment environment, bool removeWorktree, std::exception_ptr failure);
    QCoro::Task<void> settleAfterEarlierWork(std::vector<std::shared_ptr<EngineTask>> earlier);
    void track(std::map<QUuid, std::shared_ptr<EngineTask>> &tasks, const QUuid &key,
               std::shared_ptr<EngineTask> task);
    // The background work of one gate run, from execution to report.
    QCoro::Task<void> gateWork(std::shared_ptr<GateTask> gate, GatePlan plan, GateRun run,
                               std::optional<QUuid> notify, CancellationToken cancel);
    // One chain per surface: its work runs one piece at a time in the
    // order queued; a failure becomes the session's issue and the chain
    // goes on. The entry goes once its last queued piece has ended.
    using SurfaceWork = std::function<QCoro::Task<void>(CancellationToken)>;
    struct SurfaceChain {
        std::shared_ptr<EngineTask> latest;
        std::size_t pending = 0;
    };
    void onSurface(const QUuid &surface, SurfaceWork work);
    QCoro::Task<void> chainedSurfaceWork(std::shared_ptr<EngineTask> previous,
                                         QUuid surface, SurfaceWork work, CancellationToken cancel);
    void surfaceWorkEnded(const QUuid &surface);
    QCoro::Task<void> installShown(Show show, CancellationToken cancel);
    QCoro::Task<void> releaseSlot(Show judged, CancellationToken cancel);
    // One command for one show with its bookkeeping: install state,
    // warnings on the story, stretch reloads.
    QCoro::Task<void> runSurface(std::string command, std::string step, Surface surface, Show show,
                                 CancellationToken cancel);
    // One command for one show: its folder, variables and log, and the run.
    QCoro::Task<WorkspaceProcess::Run> surfaceRun(std::string command, std::string step, Surface surface, Show show,
                                                  std::optional<Environment> in, CancellationToken cancel);

    QCoro::Task<void> runEnvironmentClosing(std::shared_ptr<EnvironmentClosing> closing, Environment environment,
                                            std::string why, bool quiet);
    QCoro::Task<EnvironmentClosure> closeEnvironmentNow(Environment environment, std::string why, bool quiet);
    // The beginning of a release and its steps; `made` is the environment
    // this beginning created, until the record links it to the release.
    QCoro::Task<void> beginning(QUuid release, CancellationToken cancel);
    QCoro::Task<void> branchRelease(QUuid release, CancellationToken cancel, std::optional<Environment> &made);
    // Removes the worktrees of the project that have the branch checked out.
    QCoro::Task<void> freeBranch(std::string branch);
    static QCoro::Task<void> keepHouse(std::weak_ptr<LifecycleEngine> engine, Clock &clock, double every,
                                       double first, CancellationToken cancel);

    // True until stop(); shared with every handle of the record.
    std::shared_ptr<bool> m_open = std::make_shared<bool>(true);
    // Cancelled by stop(): a setup command still running then ends, since
    // the environment it prepares is taken back.
    CancellationSource m_stopping;
    EngineRecord m_store;
    std::filesystem::path m_project;
    QPointer<AppModel> m_model;
    WorkspaceWorktrees &m_worktrees;
    std::unique_ptr<StretchKeeping> m_stretches;
    std::map<QUuid, std::unique_ptr<LifecycleSlots>> m_testSlots;
    std::map<QUuid, SurfaceChain> m_surfaceTasks;
    std::map<QUuid, std::shared_ptr<EngineTask>> m_gateTasks;
    std::map<QUuid, std::string> m_gateStops;
    std::map<QUuid, std::shared_ptr<EngineTask>> m_releaseBeginnings;
    std::shared_ptr<EngineTask> m_housekeepingTask;
    std::shared_ptr<HousekeepingPass> m_housekeepingPass;
    std::map<QUuid, std::shared_ptr<EnvironmentClosing>> m_environmentClosings;
    std::set<std::string> m_toldUnreadable;
    // Stories between the start of their pick-up and its end, so a second
    // pick-up of one story never makes a second environment and developer.
    std::set<QUuid> m_storiesPickingUp;
    // One start at a time per gate, from its check of the runs going on to
    // the record of its own run.
    std::map<std::pair<GateKind, QUuid>, std::unique_ptr<LifecycleSlots>> m_gateStartGuards;
    double m_setupTimeout = 1800;
    double m_gateTimeout = 3600;
    double m_stallAfter = 900;
    FreeDiskKB m_freeDiskKB;
    std::shared_ptr<EngineWork> m_carried;
    std::shared_ptr<GovernanceLibrary> m_governance;
    std::weak_ptr<ServicesMonitor> m_servicesMonitor;
    std::filesystem::path m_procRoot = "/proc";
    // Epics with a re-plan under way, each with its plan text from before
    // the re-plan's first write, which the next re_plan compares with.
    std::map<QUuid, std::string> m_rePlanHolds;
};

} // namespace quorl
