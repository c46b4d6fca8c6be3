#pragma once

#include "app/lifecycle_hooks.h"
#include "app/model/observable_model.h"
#include "core/notification_hub.h"
#include "core/time/clock.h"
#include "core/time/date.h"
#include "lifecycle/engine/engine_record.h"
#include "lifecycle/engine/queue/lifecycle_stalls.h"
#include "record/setup/setup_part.h"
#include "record/types/stage.h"

#include <QCoro/QCoroTask>
#include <QTimeZone>
#include <QUuid>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorl {

class ConversationRuntime;
class EngineTask;
class LifecycleEngine;
class ProjectStore;
class StoreSession;
struct Epic;
struct EpicGoAhead;
struct Item;
struct Phase;
struct ProjectQueueSettings;
struct StoryOutline;
enum class EventSubjectKind;
enum class GateKind;

// What the queue keeps across restarts, in "queue.json" beside the record.
struct QueueState {
    bool paused = false;
    // The day the tonight grouping last ran, "YYYY-MM-DD" in local time.
    std::optional<std::string> tonightRanOn;
    // The tip of the default branch as the changes-on-main look last saw it.
    std::optional<std::string> mainSeen;

    bool operator==(const QueueState &) const = default;

    // Throws the read's or the decoder's reason; "paused" must be a boolean.
    static QueueState read(const std::filesystem::path &file);
    // Pretty, keys sorted, unset texts left out; written atomically.
    void save(const std::filesystem::path &file) const;
};

// What holds the queue as a whole, with its one-line text.
struct QueueHold {
    enum class Kind { signOff, startBuild, setup, heldForSetup, paused };
    Kind kind = Kind::paused;
    // The epic's title, or the failure's text.
    std::string detail;
    SetupPart part = SetupPart::readme;

    static QueueHold signOff(std::string title) { return {Kind::signOff, std::move(title), SetupPart::readme}; }
    static QueueHold startBuild(std::string title) { return {Kind::startBuild, std::move(title), SetupPart::readme}; }
    static QueueHold setup(std::string why) { return {Kind::setup, std::move(why), SetupPart::readme}; }
    static QueueHold heldForSetup(SetupPart part) { return {Kind::heldForSetup, {}, part}; }
    static QueueHold paused() { return {Kind::paused, {}, SetupPart::readme}; }

    std::string text() const;
    bool operator==(const QueueHold &other) const
    {
        return kind == other.kind && detail == other.detail && (kind != Kind::heldForSetup || part == other.part);
    }
};

// The work queue of one open project record: it looks at the record at
// once, every 30 s, on every committed change and whenever poked, one look
// at a time, and each look runs ticks that decide what starts. Main thread
// only. Once stopped it starts nothing more: a running look ends at its
// next await, so a queue built for a rewired engine never races this one
// for the same story, epic or gate.
class LifecycleQueue : public ObservableModel, public QueueHooks {
    Q_OBJECT

public:
    struct Failure {
        Date at;
        std::string why;

        // Fewer than `retryAfter` seconds have passed since it at `now`. One
        // stamped after `now`, as the clock was set back since, holds no
        // more: counting from it would hold the work until the clock caught
        // up again, an hour or a year on.
        bool holdsAt(Date now, double retryAfter) const;
    };
    struct Capacity {
        std::int64_t room = 0;
        std::optional<std::string> diskShort;
    };

    explicit LifecycleQueue(LifecycleEngine &engine);
    ~LifecycleQueue() override;

    // Installs the record observer and the timer; the first look starts at
    // once.
    void start();
    void stop() override;
    void poke() override;
    QCoro::Task<void> look();
    void setPaused(bool paused);

    LifecycleEngine *engine() const { return m_engine.get(); }
    const QueueState &state() const { return m_state; }
    const std::optional<QueueHold> &hold() const { return m_hold; }
    const std::optional<std::string> &waiting() const { return m_waiting; }
    const std::map<QUuid, SetupPart> &held() const { return m_held; }
    const std::optional<std::string> &issue() const { return m_issue; }
    std::filesystem::path stateFile() const;
    bool isLooking() const { return m_looking; }
    std::size_t ticks() const { return m_ticks; }

    // Replaceable for tests: the clock the tick reads, the free-disk probe
    // and the usage-limit test.
    std::function<Date()> now;
    std::function<std::optional<std::int64_t>()> freeDiskKB;
    std::function<bool()> limitHeld;
    // The person's time zone, for the tonight time and the day it ran on.
    QTimeZone zone = QTimeZone::systemTimeZone();
    double retryAfter = 300;
    double quietAfter = 180;
    std::map<QUuid, Failure> failed;
    std::set<QUuid> gating;
    std::map<QUuid, LifecycleStalls::Quiet> quiet;

    // The one pass.
    QCoro::Task<void> tick();

    // Epic pick-ups.
    static bool queueOrder(const Epic &a, const Epic &b);
    static bool holdsInACircle(const Epic &epic, const std::vector<Epic> &epics);
    QCoro::Task<void> pickUpEpics(std::vector<Epic> epics, std::vector<Epic> queued, std::set<QUuid> released,
                                  ProjectQueueSettings settings, Date now, std::vector<std::string> &waits);

    // Changes on main.
    QCoro::Task<void> warnChangesOnMain(LifecycleEngine &engine);

    // Tonight grouping.
    static std::string day(Date date, const QTimeZone &zone = QTimeZone::systemTimeZone());
    // Today's tonight time for the setting, in the zone: a skipped time
    // gives the next existing one, a repeated time the first.
    static std::optional<Date> tonightStart(const ProjectQueueSettings &settings, Date now,
                                            const QTimeZone &zone = QTimeZone::systemTimeZone());
    QCoro::Task<void> groupTonight(Date now);

    // Failures and retries.
    bool mayTry(const QUuid &id, Date now) const;
    QCoro::Task<void> failure(QUuid id, EventSubjectKind kind, std::string text, Date now);

    // Capacity and setup holds.
    QCoro::Task<Capacity> capacity(ProjectQueueSettings settings);
    QCoro::Task<std::optional<SetupPart>> holdForSetup(Item story);

    // Queue gate runs.
    QCoro::Task<void> runGates(Epic epic, ProjectQueueSettings settings, Date now, std::vector<std::string> &waits);
    QCoro::Task<bool> merged(Phase phase);
    QCoro::Task<bool> completed(Stage stage, QUuid id);

    // Story starts.
    QCoro::Task<bool> storiesMayStart(Epic epic, std::vector<std::string> &waits);
    // The same from what was read of the epic before.
    bool storiesMayStart(const Epic &epic, const EpicGoAhead &read, std::vector<std::string> &waits) const;
    QCoro::Task<std::optional<Phase>> phaseInHand(Epic epic);
    QCoro::Task<std::vector<Item>> startable(Epic epic);
    // Whether a re-plan of the epic is under way, which holds every story
    // of it back until the re-plan is recorded.
    bool heldByRePlan(const Epic &epic) const;

    // Missing retros.
    QCoro::Task<void> startMissingRetros(std::vector<Epic> epics, Date now);

    // Holds, stopped stretches and memory.
    QCoro::Task<std::optional<QueueHold>> holdNow(std::vector<Epic> running, std::vector<Epic> queued,
                                                  std::vector<Epic> epics, std::map<QUuid, SetupPart> held, Date now);
    QCoro::Task<void> writeStopped(bool stopped);
    void remember(const std::string &main);

    // The stall watch, one step of the tick: nudges the quiet conversations
    // of stalled stories, epics, retros and releases up their ladders.
    QCoro::Task<void> watchStalls(std::vector<Epic> running, std::vector<Epic> awaitingCard,
                                  std::map<QUuid, std::vector<std::string>> waitsOf, Date now);
    // This tick's stalls, in the order the watch works on them.
    QCoro::Task<std::vector<LifecycleStalls::Stall>> stalls(std::vector<Epic> running,
                                                            std::vector<Epic> awaitingCard,
                                                            std::map<QUuid, std::vector<std::string>> waitsOf);
    struct DeveloperStall {
        std::optional<LifecycleStalls::Stall> stall;
        // Something is under way for the story, so its epic is not idle.
        bool inHand = false;
        // The checkout whose commit ends the stall's key, read with the
        // others of the look (`withHeads`).
        std::optional<std::filesystem::path> headOf;
    };
    struct StallHead {
        std::size_t stall = 0;
        std::filesystem::path folder;
    };
    // The stalls with each head's commit appended to its stall's key.
    static QCoro::Task<std::vector<LifecycleStalls::Stall>> withHeads(std::vector<LifecycleStalls::Stall> stalls,
                                                                     std::vector<StallHead> heads);
    // The ids of everything that waits on the person, shared by every
    // ladder of one look.
    using Persons = std::shared_ptr<const std::set<QUuid>>;
    static Persons persons(std::set<QUuid> ids) { return std::make_shared<const std::set<QUuid>>(std::move(ids)); }
    // What the record says of a story for its developer ladder, read in one
    // job of the store.
    struct StoryStanding {
        bool merged = false;
        bool gateRunning = false;
        bool installing = false;
        // Where the developer's open questions to other conversations went.
        std::vector<QUuid> askedOf;
        std::optional<Stage> stage;
    };
    static StoryStanding storyStanding(StoreSession &session, const StoryOutline &story);
    // The standings of many stories by id, read in a few statements.
    static std::map<QUuid, StoryStanding> storyStandings(StoreSession &session,
                                                         const std::vector<StoryOutline> &stories);
    // The developer ladder of one story; `persons` holds the ids that wait
    // on the person. The standing is read when not given.
    QCoro::Task<DeveloperStall> developer(StoryOutline story, std::optional<Epic> epic,
                                          std::shared_ptr<ConversationRuntime> coordinator, Persons persons,
                                          std::optional<StoryStanding> standing = std::nullopt);
    QCoro::Task<std::vector<LifecycleStalls::Stall>> releaseStalls(Persons persons);
    QCoro::Task<Persons> waitingOnThePerson();

    // Stand-alone stories and changing scopes.
    QCoro::Task<std::vector<Item>> unallocated();
    QCoro::Task<std::set<QUuid>> scopesChanging(std::optional<Epic> epic);
    QCoro::Task<bool> touches(Item item, std::set<QUuid> scopes);

    // The tasks of the gates this queue started, apart from the engine's own.
    const std::vector<std::shared_ptr<EngineTask>> &gateRunTasks() const { return m_gateRunTasks; }

private:
    // The epics' ids in their order, as the jobs that read many epics take them.
    static std::vector<QUuid> idsOf(const std::vector<Epic> &epics);
    // Thrown at the first await after stop(), so the look ends there.
    struct Stopped {};
    // Ends the running pass once the queue is stopped or gone; `alive` is
    // the coroutine's own copy of the flag, read before `this` is touched.
    static void goOn(const std::shared_ptr<bool> &alive)
    {
        if (!*alive)
            throw Stopped{};
    }

    void setIssue(std::optional<std::string> issue);
    void publishState(QueueState state);
    // The state file is written only once it was read, or once the person
    // paused or resumed the queue after it could not be.
    void saveUnlessUnreadable(const QueueState &state) const;
    void armTimer();
    QCoro::Task<void> storyPass(LifecycleEngine &engine, std::vector<Epic> running, ProjectQueueSettings settings,
                                Date now, Capacity room, std::map<QUuid, SetupPart> &held,
                                std::vector<std::string> &waits,
                                std::map<QUuid, std::vector<std::string>> &waitsOf);
    QCoro::Task<void> gate(GateKind kind, QUuid subject, std::string label, std::string tip,
                           ProjectQueueSettings settings, Date now, std::vector<std::string> &waits);
    QCoro::Task<void> gateTask(std::shared_ptr<bool> alive, GateKind kind, QUuid subject, std::string label);
    // One start the queue makes by itself: a success forgets the subject's
    // failure, a failure is reported as `text` and the reason. True when it
    // started.
    QCoro::Task<bool> attempt(QUuid id, EventSubjectKind kind, std::string text, Date at,
                              std::function<QCoro::Task<void>()> start);
    // The commit when the text is a full hexadecimal id that names one in
    // the project; stored values never reach git as options.
    QCoro::Task<std::optional<std::string>> verifiedCommit(std::optional<std::string> stored);

    // Held from the start: a pass that runs when the queue stops still finds
    // its engine, whose record then refuses it.
    std::shared_ptr<LifecycleEngine> m_engine;
    EngineRecord m_store;
    std::filesystem::path m_project;
    Clock &m_clock;
    QueueState m_state;
    std::optional<QueueHold> m_hold;
    std::optional<std::string> m_waiting;
    std::map<QUuid, SetupPart> m_held;
    std::optional<std::string> m_issue;
    // Why the state file could not be read at start, until the person pauses
    // or resumes; every look that goes well shows it again.
    std::optional<std::string> m_unreadableState;
    bool m_looking = false;
    bool m_again = false;
    std::size_t m_ticks = 0;
    TimerHandle m_timer;
    NotificationHub::Subscription m_observer;
    std::vector<std::shared_ptr<EngineTask>> m_gateRunTasks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorl
