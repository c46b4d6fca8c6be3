#include "lifecycle/engine/record/lifecycle_record_text.h"

#include "core/text/sha256_digest.h"
#include "lifecycle/engine/record/record_text_lines.h"
#include "record/project_store.h"
#include "record/setup/environment.h"
#include "record/types/epic.h"
#include "record/types/gate_run.h"
#include "record/types/show.h"
#include "record/types/subtask.h"

namespace quorl {
namespace {

using Renderer = std::string (*)(StoreSession &, const QUuid &);

QCoro::Task<std::string> rendered(std::shared_ptr<ProjectStore> store, Renderer renderer, QUuid id)
{
    // The job is made before it is awaited: GCC 12 destroys a lambda
    // temporary inside a co_await expression twice.
    auto reading = store->perform([renderer, id](StoreSession &session) { return renderer(session, id); });
    co_return co_await std::move(reading);
}

} // namespace

LifecycleRecordText::LifecycleRecordText(std::shared_ptr<ProjectStore> store) : m_store(std::move(store)) {}

QCoro::Task<std::string> LifecycleRecordText::plan(QUuid epicID, bool ids, bool heading) const
{
    const std::shared_ptr<ProjectStore> store = m_store;
    auto reading = store->perform(
        [epicID, ids, heading](StoreSession &session) { return planText(session, epicID, ids, heading); });
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<std::string>> LifecycleRecordText::prototypes(std::vector<QUuid> itemIDs) const
{
    const std::shared_ptr<ProjectStore> store = m_store;
    auto reading = store->perform(
        [itemIDs = std::move(itemIDs)](StoreSession &session) { return prototypeLines(session, itemIDs); });
    co_return co_await std::move(reading);
}

QCoro::Task<std::string> LifecycleRecordText::item(QUuid id) const { return rendered(m_store, itemText, id); }
QCoro::Task<std::string> LifecycleRecordText::epic(QUuid id) const { return rendered(m_store, epicText, id); }
QCoro::Task<std::string> LifecycleRecordText::phase(QUuid id) const { return rendered(m_store, phaseText, id); }
QCoro::Task<std::string> LifecycleRecordText::subtask(QUuid id) const { return rendered(m_store, subtaskText, id); }
QCoro::Task<std::string> LifecycleRecordText::test(QUuid id) const { return rendered(m_store, testText, id); }
QCoro::Task<std::string> LifecycleRecordText::scope(QUuid id) const { return rendered(m_store, scopeText, id); }
QCoro::Task<std::string> LifecycleRecordText::show(QUuid id) const { return rendered(m_store, showText, id); }
QCoro::Task<std::string> LifecycleRecordText::question(QUuid id) const { return rendered(m_store, questionText, id); }
QCoro::Task<std::string> LifecycleRecordText::surface(QUuid id) const { return rendered(m_store, surfaceText, id); }
QCoro::Task<std::string> LifecycleRecordText::finding(QUuid id) const { return rendered(m_store, findingText, id); }
QCoro::Task<std::string> LifecycleRecordText::release(QUuid id) const { return rendered(m_store, releaseText, id); }

std::string LifecycleRecordText::stageLabel(const std::optional<Stage> &stage) { return quorl::stageLabel(stage); }

std::string LifecycleRecordText::environmentLine(const Environment &environment)
{
    return quorl::environmentLine(environment);
}

std::string LifecycleRecordText::runLine(const GateRun &run) { return quorl::runLine(run); }

std::string LifecycleRecordText::showState(const std::optional<Show> &show) { return quorl::showState(show); }

QCoro::Task<std::string> LifecycleRecordText::planState(Epic epic, std::shared_ptr<ProjectStore> store)
{
    auto reading = store->perform(
        [epic = std::move(epic)](StoreSession &session) { return quorl::planState(session, epic); });
    co_return co_await std::move(reading);
}

QCoro::Task<std::string> LifecycleRecordText::subtaskLine(Subtask subtask) const
{
    const std::shared_ptr<ProjectStore> store = m_store;
    auto reading = store->perform(
        [subtask = std::move(subtask)](StoreSession &session) { return quorl::subtaskLine(session, subtask); });
    co_return co_await std::move(reading);
}

std::string LifecycleRecordText::hash(std::string_view text) { return sha256Hex(text); }

} // namespace quorl
