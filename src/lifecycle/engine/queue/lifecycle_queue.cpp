#include "lifecycle/engine/queue/lifecycle_queue.h"

#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "core/files/file_access.h"
#include "core/json/json_value.h"
#include "core/quorl_error.h"
#include "core/system_log.h"
#include "lifecycle/engine/engine_task.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/stretches/lifecycle_stretches.h"
#include "record/project_store.h"

#include <QMetaObject>

#include <algorithm>
#include <chrono>

namespace quorl {

namespace fs = std::filesystem;

namespace {

Clock &clockOf(LifecycleEngine &engine)
{
    if (AppModel *model = engine.model())
        return model->services().clock;
    return SystemClock::shared();
}

std::optional<std::string> optionalText(const JSONValue &object, const char *key)
{
    const JSONValue &value = object[key];
    if (value.isNull())
        return std::nullopt;
    if (auto text = value.string())
        return text;
    throw QuorlError(std::string("\u201c") + key + "\u201d is not a string.");
}

} // namespace

QueueState QueueState::read(const fs::path &file)
{
    const JSONValue decoded = JSONValue::decode(readWholeFile(file));
    if (!decoded.isObject())
        throw QuorlError("The file does not hold a JSON object.");
    const JSONValue &paused = decoded["paused"];
    if (paused.kind() != JSONValue::Kind::boolean)
        throw QuorlError("\u201cpaused\u201d is missing or not a boolean.");
    QueueState state;
    state.paused = paused.boolean();
    state.tonightRanOn = optionalText(decoded, "tonightRanOn");
    state.mainSeen = optionalText(decoded, "mainSeen");
    return state;
}

void QueueState::save(const fs::path &file) const
{
    JSONValue object = JSONValue::makeObject({{"paused", paused}});
    if (tonightRanOn)
        object.set("tonightRanOn", *tonightRanOn);
    if (mainSeen)
        object.set("mainSeen", *mainSeen);
    writeFileAtomically(file, object.formatted() + "\n");
}

std::string QueueHold::text() const
{
    static const std::string dot = " \u00B7 ";
    switch (kind) {
    case Kind::signOff:
        return "Waiting for your sign-off" + dot + detail;
    case Kind::startBuild:
        return "Waiting for Start build" + dot + detail;
    case Kind::setup:
        return "Stopped" + dot + detail;
    case Kind::heldForSetup:
        return "Set up" + dot + QString::fromStdString(std::string(title(part))).toLower().toStdString();
    case Kind::paused:
        break;
    }
    return "Queue paused";
}

LifecycleQueue::LifecycleQueue(LifecycleEngine &engine)
    : m_engine(engine.held()), m_store(engine.store()), m_project(engine.project()), m_clock(clockOf(engine))
{
    now = [this] { return m_clock.now(); };
    freeDiskKB = [this]() -> std::optional<std::int64_t> {
        return m_engine->freeDiskKB();
    };
    // Every project's conversations count: one account's limit holds them
    // all, also where another slot is free.
    limitHeld = [this] {
        AppModel *model = m_engine->model();
        if (!model)
            return false;
        const auto &all = model->conversations();
        return std::any_of(all.begin(), all.end(), [](const std::shared_ptr<ConversationRuntime> &runtime) {
            return runtime && LifecycleStretches::heldByUsageLimit(runtime->error());
        });
    };
    const fs::path file = stateFile();
    std::error_code missing;
    if (!fs::exists(file, missing))
        return;
    try {
        m_state = QueueState::read(file);
    } catch (...) {
        // Whatever the file said, the person may have paused the queue: it
        // starts nothing until they choose, and the file stays as it is.
        m_state.paused = true;
        m_unreadableState = "The queue's state at " + file.string()
                            + " could not be read, so the queue stays paused and the file is kept as it is until "
                              "you resume or pause it. Cause: "
                            + errorDescription(std::current_exception());
        setIssue(m_unreadableState);
        if (AppModel *model = m_engine->model())
            model->reportStartUpProblem(*m_unreadableState);
    }
}

LifecycleQueue::~LifecycleQueue()
{
    *m_alive = false;
}

fs::path LifecycleQueue::stateFile() const
{
    return m_store->url().parent_path() / "queue.json";
}

void LifecycleQueue::start()
{
    if (!*m_alive)
        return;
    if (AppModel *model = m_engine->model()) {
        const ProjectStore *store = m_store.identity();
        m_observer = model->services().hub.subscribe(std::string(ProjectStore::didChange),
                                                     [this, store](QObject *sender) {
                                                         if (sender == store)
                                                             poke();
                                                     });
    }
    poke();
    armTimer();
}

void LifecycleQueue::armTimer()
{
    m_timer = m_clock.scheduleThroughSleep(std::chrono::seconds(30), [this] {
        poke();
        armTimer();
    });
}

void LifecycleQueue::stop()
{
    m_timer.cancel();
    m_observer.cancel();
    *m_alive = false;
}

void LifecycleQueue::poke()
{
    if (!*m_alive)
        return;
    if (m_looking) {
        m_again = true;
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (*m_alive)
                startDetached(look());
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> LifecycleQueue::look()
{
    if (m_looking) {
        m_again = true;
        co_return;
    }
    // The pass holds the queue, and through it the engine, to its end.
    const std::shared_ptr<QueueHooks> self = shared_from_this();
    const std::shared_ptr<bool> alive = m_alive;
    m_looking = true;
    m_again = false;
    do {
        m_again = false;
        std::optional<std::string> failedWith;
        try {
            co_await tick();
        } catch (const Stopped &) {
            co_return;
        } catch (...) {
            failedWith = errorDescription(std::current_exception());
        }
        if (!*alive)
            co_return;
        ++m_ticks;
        if (failedWith)
            setIssue("The queue stopped looking: " + *failedWith);
        else
            setIssue(m_unreadableState);
    } while (m_again && *alive);
    m_looking = false;
}

void LifecycleQueue::setPaused(bool paused)
{
    QueueState changed = m_state;
    changed.paused = paused;
    try {
        changed.save(stateFile());
    } catch (...) {
        setIssue("The queue's state could not be saved: " + errorDescription(std::current_exception()));
        return;
    }
    if (AppModel *model = m_engine ? m_engine->model() : nullptr; model && m_unreadableState)
        model->withdrawStartUpProblem(*m_unreadableState);
    m_unreadableState.reset();
    publishState(std::move(changed));
    if (!paused)
        failed.clear();
    poke();
}

void LifecycleQueue::publishState(QueueState state)
{
    if (state != m_state)
        assign(m_state, std::move(state));
}

void LifecycleQueue::setIssue(std::optional<std::string> issue)
{
    if (issue == m_issue)
        return;
    if (issue)
        writeSystemLog(SystemLogLevel::error, "queue", *issue);
    assign(m_issue, std::move(issue));
}

void LifecycleQueue::remember(const std::string &main)
{
    QueueState changed = m_state;
    changed.mainSeen = main;
    saveUnlessUnreadable(changed);
    publishState(std::move(changed));
}

void LifecycleQueue::saveUnlessUnreadable(const QueueState &state) const
{
    if (!m_unreadableState)
        state.save(stateFile());
}

} // namespace quorl
