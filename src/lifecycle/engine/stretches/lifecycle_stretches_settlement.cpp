// The keeper's start and stop, the heartbeat file beside the record, and
// the closing at start of what the last run left open.

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "core/files/file_access.h"
#include "core/quorl_error.h"
#include "core/time/internet_date.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/stretches/lifecycle_stretches.h"
#include "record/operations/stretch_operations.h"
#include "record/project_store.h"

#include <QString>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

namespace quorl {

namespace {

// The file is ours alone; the person is told what it is for, where it is
// (beside the project's record in Quorl's state folder, not in the project)
// and what to do.
std::string heartbeatFailed(const std::filesystem::path &folder, std::exception_ptr failure)
{
    return "Quorl could not write the note of when it last ran into the folder of the project's record ("
           + folder.string()
           + "), so time spent while it is closed may be counted wrongly; make the folder writable or free space "
             "on its disk. Cause: "
           + errorDescription(failure);
}
constexpr Duration cycle = std::chrono::seconds(30);
// Far more than any heartbeat holds; a longer file is not one.
constexpr std::streamsize heartbeatLimit = 256;

// The three passes over the open stretches, in one job of the store: a
// failure leaves what was done in the record and the rest open.
void settle(StoreSession &session, const QUuid &projectID, const std::optional<Date> &heartbeat, Date now)
{
    std::vector<Stretch> open;
    for (Stretch &stretch : stretchesBetween(session, Date{}, now + std::chrono::seconds(31'536'000)))
        if (stretch.isOpen())
            open.push_back(std::move(stretch));
    for (const Stretch &stretch : open)
        if (stretch.kind == StretchKind::quorlClosed)
            closeStretch(session, StretchKind::quorlClosed, stretch.subjectKind, stretch.subjectID,
                         std::max(stretch.startedAt, now));
    std::map<QUuid, std::pair<StretchSubjectKind, Date>> gaps;
    for (const Stretch &stretch : open) {
        if (stretch.kind == StretchKind::quorlClosed || stretch.subjectKind == StretchSubjectKind::queue)
            continue;
        const Date base = heartbeat.value_or(stretch.startedAt);
        // A stretch that starts after now (the clock went back) ends at its
        // own start: the record refuses an end before a start, and without
        // the bound settlement would fail at every start until the clock
        // passed it.
        const Date end = std::max(stretch.startedAt, std::min(now, std::max(stretch.startedAt, base)));
        closeStretch(session, stretch.kind, stretch.subjectKind, stretch.subjectID, end);
        const auto [entry, fresh] = gaps.try_emplace(stretch.subjectID, stretch.subjectKind, end);
        if (!fresh)
            entry->second.second = std::min(entry->second.second, end);
    }
    for (const auto &[id, gap] : gaps) {
        if (now - gap.second < std::chrono::seconds(1))
            continue;
        openStretch(session, projectID, StretchKind::quorlClosed, gap.first, id, gap.second);
        closeStretch(session, StretchKind::quorlClosed, gap.first, id, now);
    }
}

} // namespace

void LifecycleStretches::start()
{
    enqueue([this] { return startPiece(); });
    scheduleCycle();
}

// The cycle only queues reloads; the reload pass writes the heartbeat.
void LifecycleStretches::scheduleCycle()
{
    m_heartbeat = m_clock.schedule(cycle, [this] {
        if (m_stopped)
            return;
        reloadSoon();
        scheduleCycle();
    });
}

QCoro::Task<void> LifecycleStretches::startPiece()
{
    const std::shared_ptr<Chain> chain = m_tail;
    co_await settleLastClose(m_clock.now());
    if (!kept(chain))
        co_return;
    RuntimeList runtimes;
    if (AppModel *model = m_engine.model())
        runtimes = model->conversations();
    for (const auto &runtime : runtimes)
        if (runtime->record().role != ConversationRole::adhoc)
            watch(runtime);
    reloadSoon();
}

void LifecycleStretches::stop()
{
    if (!m_stopped)
        writeHeartbeat(m_clock.now());
    m_stopped = true;
    m_heartbeat.cancel();
    for (const auto &[id, connection] : m_watchers)
        QObject::disconnect(connection);
    m_watchers.clear();
}

QCoro::Task<void> LifecycleStretches::settleLastClose(Date now)
{
    const std::shared_ptr<Chain> chain = m_tail;
    const std::shared_ptr<ProjectStore> store = m_store;
    const std::string heartbeat = formatInternetDate(now);
    // A task cannot carry an exception as its value.
    struct Settled {
        std::exception_ptr heartbeatFailure;
    };
    auto settled = store->perform(
        [project = store->projectID(), file = heartbeatFile(), heartbeat, now](StoreSession &session) {
            settle(session, project, readHeartbeatFile(file), now);
            return Settled{writeHeartbeatFile(file, heartbeat)};
        });
    const Settled done = co_await std::move(settled);
    if (kept(chain))
        heartbeatWritten(heartbeat, done.heartbeatFailure);
}

std::filesystem::path LifecycleStretches::heartbeatFile() const
{
    return m_store->url().parent_path() / heartbeatName;
}

void LifecycleStretches::writeHeartbeat(Date date)
{
    const std::string text = formatInternetDate(date);
    heartbeatWritten(text, writeHeartbeatFile(heartbeatFile(), text));
}

std::optional<std::string> LifecycleStretches::heartbeatDue(Date date) const
{
    std::string text = formatInternetDate(date);
    if (text == m_heartbeatText)
        return std::nullopt;
    return text;
}

void LifecycleStretches::heartbeatWritten(const std::string &text, std::exception_ptr failure)
{
    AppModel *model = m_engine.model();
    if (!failure) {
        m_heartbeatText = text;
        // Written again (space freed, the folder writable): the warning
        // goes, unless another has taken its place meanwhile.
        if (model && m_heartbeatIssue && model->issue() == m_heartbeatIssue)
            model->setIssue(std::nullopt);
        m_heartbeatIssue.reset();
        return;
    }
    // Unknown now: the next write tries again whatever its time.
    m_heartbeatText.reset();
    m_heartbeatIssue = heartbeatFailed(heartbeatFile().parent_path(), failure);
    if (model)
        model->setIssue(*m_heartbeatIssue);
}

std::exception_ptr LifecycleStretches::writeHeartbeatFile(const std::filesystem::path &file,
                                                          const std::string &text) noexcept
{
    try {
        writeFileAtomically(file, text);
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

std::optional<Date> LifecycleStretches::readHeartbeat() const
{
    return readHeartbeatFile(heartbeatFile());
}

std::optional<Date> LifecycleStretches::readHeartbeatFile(const std::filesystem::path &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string bytes(heartbeatLimit + 1, '\0');
    file.read(bytes.data(), heartbeatLimit + 1);
    if (file.bad() || file.gcount() > heartbeatLimit)
        return std::nullopt;
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    const std::string text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).trimmed().toStdString();
    // Only the form the keeper writes: whole seconds in UTC.
    if (text.size() != 20 || text.back() != 'Z')
        return std::nullopt;
    return parseInternetDate(text);
}

} // namespace quorl
