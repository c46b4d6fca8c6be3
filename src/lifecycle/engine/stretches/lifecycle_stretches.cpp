#include "lifecycle/engine/stretches/lifecycle_stretches.h"

#include "app/model/app_model.h"
#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "record/types/item.h"
#include "record/queries/person_queries.h"
#include "record/project_store.h"
#include "record/types/question.h"
#include "record/types/show.h"
#include "record/queries/work_queries.h"

#include <QObject>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace quorl {

namespace {

constexpr std::string_view pieceFailed = "Quorl could not record where the time went: ";

// Who waits on the person and whose quiet time counts, as read from the
// record in one job.
struct Subjects {
    std::set<QUuid> waiting;
    std::set<QUuid> idle;
};

Subjects readSubjects(StoreSession &session, const std::map<QUuid, RoleConversation> &rows)
{
    Subjects subjects;
    for (const Input &input : needsYou(session)) {
        if (input.kind == InputKind::look || input.kind == InputKind::direction) {
            if (const auto show = session.fetch<Show>(input.aboutID))
                subjects.waiting.insert(show->conversationID);
        } else if (input.kind == InputKind::answer) {
            if (const auto question = session.fetch<Question>(input.aboutID))
                subjects.waiting.insert(question->conversationID);
        }
    }
    for (const auto &[id, row] : rows) {
        if (row.role != ConversationRole::developer || !row.aboutID)
            continue;
        const auto story = session.fetch<Item>(*row.aboutID);
        if (!story || story->developerConversationID != id)
            continue;
        const auto completions = completionsOf(session, StageSubject::story(*row.aboutID), false);
        const bool merged = std::any_of(completions.begin(), completions.end(), [](const StageCompletion &done) {
            return done.stage.storyStage() == StoryStage::merged;
        });
        if (!merged)
            subjects.idle.insert(id);
    }
    return subjects;
}

// Who waits on the person, read in the job that also writes the reload's
// heartbeat.
struct Reloaded {
    Subjects subjects;
    std::exception_ptr heartbeatFailure;
};

struct Gathered {
    StretchStepsDone done;
    std::exception_ptr heartbeatFailure;
};

} // namespace

struct LifecycleStretches::Chain {
    // A piece of work of its own, or, without one, record writes gathered
    // into one store job.
    struct Queued {
        Piece piece;
        std::vector<StretchStep> steps;
        // A reload pass: one waiting at the chain's end covers the next.
        bool reload = false;
        std::size_t size() const { return piece ? 1 : steps.size(); }
    };
    // Cleared when the keeper goes; a piece resuming after that stops.
    LifecycleStretches *keeper = nullptr;
    std::deque<Queued> queued;
    std::size_t waiting = 0;
    std::size_t running = 0;
    bool draining = false;
};

bool LifecycleStretches::kept(const std::shared_ptr<Chain> &chain)
{
    return chain->keeper != nullptr;
}

bool LifecycleStretches::heldByUsageLimit(const std::optional<std::string> &error)
{
    return error && error->starts_with(usageLimitSentence);
}

std::optional<std::string> LifecycleStretches::limitDetail(const std::string &error)
{
    std::string_view rest(error);
    rest.remove_prefix(std::min(rest.size(), usageLimitSentence.size()));
    const auto first = rest.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    const auto last = rest.find_last_not_of(" \t");
    return std::string(rest.substr(first, last - first + 1));
}

LifecycleStretches::LifecycleStretches(LifecycleEngine &engine)
    : m_engine(engine), m_store(engine.store()),
      m_clock(engine.model() ? engine.model()->services().clock : static_cast<Clock &>(SystemClock::shared())),
      m_context(std::make_unique<QObject>()), m_tail(std::make_shared<Chain>())
{
    m_tail->keeper = this;
}

LifecycleStretches::~LifecycleStretches()
{
    m_tail->keeper = nullptr;
    m_tail->queued.clear();
    m_tail->waiting = 0;
    for (const auto &[id, connection] : m_watchers)
        QObject::disconnect(connection);
}

std::size_t LifecycleStretches::backlog() const
{
    return m_tail->waiting + m_tail->running;
}

void LifecycleStretches::enqueue(Piece work)
{
    m_tail->queued.push_back({std::move(work), {}});
    ++m_tail->waiting;
    startDraining();
}

void LifecycleStretches::enqueue(StretchStep step)
{
    auto &queued = m_tail->queued;
    if (queued.empty() || queued.back().piece)
        queued.push_back({});
    queued.back().steps.push_back(std::move(step));
    ++m_tail->waiting;
    startDraining();
}

// Posted, so the writes that the same turn of the event loop decides (the
// refreshes of one burst) join one group.
void LifecycleStretches::startDraining()
{
    if (m_tail->draining)
        return;
    m_tail->draining = true;
    QMetaObject::invokeMethod(
        m_context.get(), [chain = m_tail] { startDetached(drain(chain)); }, Qt::QueuedConnection);
}

QCoro::Task<void> LifecycleStretches::drain(std::shared_ptr<Chain> chain)
{
    while (!chain->queued.empty()) {
        Chain::Queued next = std::move(chain->queued.front());
        chain->queued.pop_front();
        chain->waiting -= next.size();
        if (!chain->keeper || chain->keeper->m_stopped)
            continue;
        chain->running = next.size();
        std::exception_ptr failure;
        try {
            if (next.piece)
                co_await next.piece();
            else
                co_await chain->keeper->writeSteps(std::move(next.steps));
        } catch (...) {
            failure = std::current_exception();
        }
        chain->running = 0;
        if (failure && chain->keeper)
            chain->keeper->report(pieceFailed, failure);
    }
    chain->draining = false;
}

void LifecycleStretches::report(std::string_view prefix, std::exception_ptr error) const
{
    if (AppModel *model = m_engine.model())
        model->setIssue(std::string(prefix) + errorDescription(error));
}

void LifecycleStretches::pokeQueue() const
{
    if (AppModel *model = m_engine.model())
        if (QueueHooks *queue = model->queue())
            queue->poke();
}

std::optional<StretchKind> LifecycleStretches::desired(const ConversationRuntime &runtime,
                                                       const RoleConversation &row) const
{
    if (heldByUsageLimit(runtime.error()))
        return StretchKind::heldByLimit;
    if (row.aboutID && m_gates.contains(*row.aboutID))
        return std::nullopt;
    const auto &approvals = runtime.approvals();
    if (std::any_of(approvals.begin(), approvals.end(), [](const Approval &approval) { return !approval.heldBy; }))
        return StretchKind::waitingForInput;
    const ClaudeActivity &activity = runtime.claudeActivity();
    if (activity.loopState == "requires_action")
        return StretchKind::waitingForInput;
    if (runtime.turnID() || !runtime.dispatching().empty())
        return StretchKind::working;
    if (activity.reportedForeground ? *activity.reportedForeground : activity.loopState == "running")
        return StretchKind::working;
    if (!activity.pending.empty())
        return StretchKind::working;
    if (!activity.tasks.empty())
        return StretchKind::backgroundTask;
    if (m_waiting.contains(row.id))
        return StretchKind::waitingForInput;
    if (m_idleCounts.contains(row.id))
        return StretchKind::idle;
    return std::nullopt;
}

void LifecycleStretches::watch(const std::shared_ptr<ConversationRuntime> &runtime)
{
    if (!runtime || m_stopped)
        return;
    const QUuid id = runtime->id();
    if (m_watchers.contains(id)) {
        // The start watches every listed conversation, also one whose row
        // the engine is still writing; the engine watches it again once the
        // row is there, and only then can its stretches be kept.
        if (!m_rows.contains(id))
            enqueue([this, id, weak = std::weak_ptr<ConversationRuntime>(runtime)] { return watchPiece(id, weak); });
        return;
    }
    const std::weak_ptr<ConversationRuntime> weak = runtime;
    // A burst of notices schedules one refresh, posted so that it runs after
    // the announced change has been made.
    m_watchers[id] = QObject::connect(runtime.get(), &ObservableModel::willChange, m_context.get(), [this, weak, id] {
        if (weak.expired() || !m_scheduled.insert(id).second)
            return;
        QMetaObject::invokeMethod(
            m_context.get(),
            [this, weak, id] {
                // Already run when a token count came first.
                if (m_scheduled.erase(id) == 0)
                    return;
                if (const auto live = weak.lock())
                    refresh(*live);
            },
            Qt::QueuedConnection);
    });
    enqueue([this, id, weak] { return watchPiece(id, weak); });
}

QCoro::Task<void> LifecycleStretches::watchPiece(QUuid id, std::weak_ptr<ConversationRuntime> runtime)
{
    const std::shared_ptr<Chain> chain = m_tail;
    const std::shared_ptr<ProjectStore> store = m_store;
    auto fetched = store->fetch<RoleConversation>(id);
    auto row = co_await std::move(fetched);
    if (!kept(chain) || !row)
        co_return;
    m_rows.insert_or_assign(id, std::move(*row));
    if (const auto live = runtime.lock())
        refresh(*live);
}

void LifecycleStretches::refresh(ConversationRuntime &runtime)
{
    const QUuid id = runtime.id();
    const auto row = m_rows.find(id);
    if (m_stopped || row == m_rows.end())
        return;
    const bool held = heldByUsageLimit(runtime.error());
    if (held != m_limited.contains(id)) {
        pokeQueue();
        if (held) {
            m_limited.insert(id);
            enqueue(StretchStep::limitBegan(id, limitDetail(*runtime.error())));
        } else {
            m_limited.erase(id);
            enqueue(StretchStep::limitEnded(id));
        }
    }
    if (runtime.interrupted() != m_interrupted.contains(id)) {
        if (!runtime.interrupted()) {
            m_interrupted.erase(id);
        } else {
            m_interrupted.insert(id);
            enqueue(StretchStep::interrupted(id));
        }
    }
    const std::optional<StretchKind> kind = desired(runtime, row->second);
    if (const auto wanted = m_wanted.find(id); wanted != m_wanted.end() && wanted->second == kind)
        return;
    m_wanted[id] = kind;
    enqueue(StretchStep::transition(StretchSubjectKind::conversation, id, kind));
}

// Runs on the chain: a transition reads `open` as the steps before it left
// it, so the decisions are made in the job, in order, and `open` takes
// what they made of it.
QCoro::Task<void> LifecycleStretches::writeSteps(std::vector<StretchStep> steps)
{
    // A count for a conversation whose row is not known is dropped.
    std::erase_if(steps, [this](const StretchStep &step) {
        return step.kind == StretchStep::Kind::tokens && !m_rows.contains(step.id);
    });
    if (steps.empty())
        co_return;
    const std::shared_ptr<Chain> chain = m_tail;
    const std::shared_ptr<ProjectStore> store = m_store;
    const Date now = m_clock.now();
    const std::optional<std::string> heartbeat = heartbeatDue(now);
    auto written = store->perform([project = store->projectID(), steps = std::move(steps), open = m_open, now,
                                   heartbeat, file = heartbeatFile()](StoreSession &session) {
        Gathered gathered{applyStretchSteps(session, project, steps, open, now), nullptr};
        // The heartbeat follows the transitions' commit, off the main
        // thread like them.
        if (gathered.done.moved && heartbeat)
            gathered.heartbeatFailure = writeHeartbeatFile(file, *heartbeat);
        return gathered;
    });
    Gathered gathered = co_await std::move(written);
    if (!kept(chain))
        co_return;
    m_open = std::move(gathered.done.open);
    for (const std::exception_ptr &failure : gathered.done.failures)
        if (failure)
            report(pieceFailed, failure);
    if (gathered.done.moved && heartbeat)
        heartbeatWritten(*heartbeat, gathered.heartbeatFailure);
}

void LifecycleStretches::gate(std::optional<StretchKind> kind, StretchSubjectKind subjectKind, const QUuid &subjectID)
{
    if (kind)
        m_gates[subjectID] = *kind;
    else
        m_gates.erase(subjectID);
    enqueue(StretchStep::transition(subjectKind, subjectID, kind));
    std::vector<QUuid> about;
    for (const auto &[id, row] : m_rows)
        if (row.aboutID == subjectID)
            about.push_back(id);
    for (const QUuid &id : about)
        if (const auto runtime = m_engine.runtime(id))
            refresh(*runtime);
}

void LifecycleStretches::record(const TokenCount &tokens, const QUuid &conversation, Date at)
{
    if (tokens.isZero())
        return;
    // The agent reports its spend right after the state it spent it in; a
    // refresh still waiting for its turn would queue that state's stretch
    // behind the count, which would then find no stretch to land on.
    if (m_scheduled.erase(conversation) > 0)
        if (const auto runtime = m_engine.runtime(conversation))
            refresh(*runtime);
    enqueue(StretchStep::spent(conversation, tokens, at));
}

// A reload reads the state when it runs, so a second one queued right
// behind it would only repeat it: a burst of cycles while the chain is busy
// (a clock moved on by hours at once) queues one reload, not one per cycle.
void LifecycleStretches::reloadSoon()
{
    if (!m_tail->queued.empty() && m_tail->queued.back().reload)
        return;
    enqueue([this] { return reloadPiece(); });
    m_tail->queued.back().reload = true;
}

// Reads who waits and whose idle time counts, refreshes every conversation
// with them, and writes the heartbeat in the reading job: the refreshes
// only decide and queue, so nothing between the two can fail.
QCoro::Task<void> LifecycleStretches::reloadPiece()
{
    const std::shared_ptr<Chain> chain = m_tail;
    const std::shared_ptr<ProjectStore> store = m_store;
    const std::optional<std::string> heartbeat = heartbeatDue(m_clock.now());
    // Built before the wait: GCC 12 mishandles a lambda's captures inside a
    // co_await expression.
    auto read = store->perform([rows = m_rows, heartbeat, file = heartbeatFile()](StoreSession &session) {
        Reloaded reloaded{readSubjects(session, rows), nullptr};
        if (heartbeat)
            reloaded.heartbeatFailure = writeHeartbeatFile(file, *heartbeat);
        return reloaded;
    });
    Reloaded reloaded = co_await std::move(read);
    if (!kept(chain))
        co_return;
    m_waiting = std::move(reloaded.subjects.waiting);
    m_idleCounts = std::move(reloaded.subjects.idle);
    std::vector<QUuid> ids;
    for (const auto &[id, row] : m_rows)
        ids.push_back(id);
    for (const QUuid &id : ids)
        if (const auto runtime = m_engine.runtime(id))
            refresh(*runtime);
    if (heartbeat)
        heartbeatWritten(*heartbeat, reloaded.heartbeatFailure);
}

} // namespace quorl
