#include "lifecycle/engine/lifecycle_stretches.h"

#include "app/app_model.h"
#include "app/conversation_runtime.h"
#include "app/detached_task.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "record/conversation_operations.h"
#include "record/item.h"
#include "record/person_queries.h"
#include "record/project_store.h"
#include "record/question.h"
#include "record/show.h"
#include "record/stretch_operations.h"
#include "record/work_queries.h"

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

QCoro::Task<void> writeRecord(std::shared_ptr<ProjectStore> store, std::function<void(StoreSession &)> body)
{
    auto written = store->perform(std::move(body));
    co_await std::move(written);
}

} // namespace

struct LifecycleStretches::Chain {
    // Cleared when the keeper goes; a piece resuming after that stops.
    LifecycleStretches *keeper = nullptr;
    std::deque<Piece> pieces;
    bool running = false;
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
    m_tail->pieces.clear();
    for (const auto &[id, connection] : m_watchers)
        QObject::disconnect(connection);
}

std::size_t LifecycleStretches::backlog() const
{
    return m_tail->pieces.size() + (m_tail->running ? 1 : 0);
}

void LifecycleStretches::enqueue(Piece work)
{
    m_tail->pieces.push_back(std::move(work));
    if (m_tail->running)
        return;
    m_tail->running = true;
    startDetached(drain(m_tail));
}

QCoro::Task<void> LifecycleStretches::drain(std::shared_ptr<Chain> chain)
{
    while (!chain->pieces.empty()) {
        Piece piece = std::move(chain->pieces.front());
        chain->pieces.pop_front();
        if (!chain->keeper || chain->keeper->m_stopped)
            continue;
        std::exception_ptr failure;
        try {
            co_await piece();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && chain->keeper)
            chain->keeper->report(pieceFailed, failure);
    }
    chain->running = false;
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
    if (!runtime || m_stopped || m_watchers.contains(runtime->id()))
        return;
    const QUuid id = runtime->id();
    const std::weak_ptr<ConversationRuntime> weak = runtime;
    // A burst of notices schedules one refresh, posted so that it runs after
    // the announced change has been made.
    m_watchers[id] = QObject::connect(runtime.get(), &ObservableModel::willChange, m_context.get(), [this, weak, id] {
        if (weak.expired() || !m_scheduled.insert(id).second)
            return;
        QMetaObject::invokeMethod(
            m_context.get(),
            [this, weak, id] {
                m_scheduled.erase(id);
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
            auto detail = limitDetail(*runtime.error());
            enqueue([store = m_store, id, detail] {
                return writeRecord(store, [id, detail](StoreSession &session) { limitHit(session, id, detail); });
            });
        } else {
            m_limited.erase(id);
            enqueue([store = m_store, id] {
                return writeRecord(store, [id](StoreSession &session) { limitReset(session, id); });
            });
        }
    }
    if (runtime.interrupted() != m_interrupted.contains(id)) {
        if (!runtime.interrupted()) {
            m_interrupted.erase(id);
        } else {
            m_interrupted.insert(id);
            enqueue([store = m_store, id] {
                return writeRecord(store, [id](StoreSession &session) { interruptConversation(session, id); });
            });
        }
    }
    const std::optional<StretchKind> kind = desired(runtime, row->second);
    if (const auto wanted = m_wanted.find(id); wanted != m_wanted.end() && wanted->second == kind)
        return;
    m_wanted[id] = kind;
    enqueue([this, id, kind] { return transition(StretchSubjectKind::conversation, id, kind); });
}

QCoro::Task<void> LifecycleStretches::transition(StretchSubjectKind subjectKind, QUuid id,
                                                 std::optional<StretchKind> kind)
{
    const std::shared_ptr<Chain> chain = m_tail;
    const std::shared_ptr<ProjectStore> store = m_store;
    const Date now = m_clock.now();
    if (const auto open = m_open.find(id); open != m_open.end() && kind != open->second) {
        const StretchKind closing = open->second;
        auto closed = store->perform([closing, subjectKind, id, now](StoreSession &session) {
            return closeStretch(session, closing, subjectKind, id, now);
        });
        co_await std::move(closed);
        if (!kept(chain))
            co_return;
        m_open.erase(id);
    }
    if (kind && !m_open.contains(id)) {
        const StretchKind opening = *kind;
        auto opened = store->perform([project = store->projectID(), opening, subjectKind, id, now](StoreSession &session) {
            return openStretch(session, project, opening, subjectKind, id, now);
        });
        co_await std::move(opened);
        if (!kept(chain))
            co_return;
        m_open[id] = opening;
    }
    writeHeartbeat(now);
}

void LifecycleStretches::gate(std::optional<StretchKind> kind, StretchSubjectKind subjectKind, const QUuid &subjectID)
{
    if (kind)
        m_gates[subjectID] = *kind;
    else
        m_gates.erase(subjectID);
    enqueue([this, subjectKind, subjectID, kind] { return transition(subjectKind, subjectID, kind); });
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
    enqueue([this, tokens, conversation, at] { return tokensPiece(tokens, conversation, at); });
}

QCoro::Task<void> LifecycleStretches::tokensPiece(TokenCount tokens, QUuid conversation, Date at)
{
    if (!m_rows.contains(conversation))
        co_return;
    const std::shared_ptr<ProjectStore> store = m_store;
    auto recorded = store->perform([tokens, conversation, at](StoreSession &session) {
        return recordTokens(session, tokens, conversation, at);
    });
    co_await std::move(recorded);
}

void LifecycleStretches::reloadSoon()
{
    enqueue([this] { return reloadPiece(); });
}

QCoro::Task<void> LifecycleStretches::reloadPiece()
{
    const std::shared_ptr<Chain> chain = m_tail;
    co_await reloadSubjects();
    if (!kept(chain))
        co_return;
    std::vector<QUuid> ids;
    for (const auto &[id, row] : m_rows)
        ids.push_back(id);
    for (const QUuid &id : ids)
        if (const auto runtime = m_engine.runtime(id))
            refresh(*runtime);
    writeHeartbeat(m_clock.now());
}

QCoro::Task<void> LifecycleStretches::reloadSubjects()
{
    const std::shared_ptr<Chain> chain = m_tail;
    const std::shared_ptr<ProjectStore> store = m_store;
    // Built before the wait: GCC 12 mishandles a lambda's captures inside a
    // co_await expression.
    auto read = store->perform([rows = m_rows](StoreSession &session) { return readSubjects(session, rows); });
    Subjects subjects = co_await std::move(read);
    if (!kept(chain))
        co_return;
    m_waiting = std::move(subjects.waiting);
    m_idleCounts = std::move(subjects.idle);
}

} // namespace quorl
