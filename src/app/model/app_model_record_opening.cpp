#include "app/agents/connection_start.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "core/processes/background_work.h"
#include "record/database/project_identity.h"
#include "record/project_store.h"

#include <QCoro/QCoroSignal>

namespace quorl {
namespace fs = std::filesystem;

fs::path AppModel::recordFileOf(const fs::path &stateDirectory, const fs::path &projectRoot)
{
    std::optional<QUuid> id;
    try {
        id = ProjectIdentity::read(projectRoot);
    } catch (...) {
        // Without the project's id the record is named by its file alone.
    }
    return id ? ProjectStore::databaseURL(stateDirectory, *id) : fs::path("record.sqlite");
}

void AppModel::openRecord(const fs::path &projectRoot)
{
    // The record before goes at once, with its engine and queue: nothing
    // goes on working on it while the project shown is another. Without
    // one there is nothing to stop.
    if (m_record)
        setRecord(nullptr);
    setRecordIssue(std::nullopt);
    auto opening = std::make_shared<ConnectionStart>();
    m_recordOpening = opening;
    startDetached(openingRecord(QPointer<AppModel>(this), projectRoot, m_stateDirectory, std::move(opening)), m_log);
}

QCoro::Task<void> AppModel::openingRecord(
    QPointer<AppModel> model, fs::path projectRoot, fs::path stateDirectory, std::shared_ptr<ConnectionStart> opening)
{
    struct Outcome {
        std::optional<ProjectStore::OpenedFile> file;
        std::optional<std::string> problem;
    };
    auto outcome = std::make_shared<Outcome>();
    // The job keeps only what it was given: the model and the hub and clock
    // of its services may go while the file is waited for. The store is
    // made back on the main thread, which owns it and on which it ends.
    auto open = runOnThreadOfItsOwn([outcome, projectRoot, stateDirectory] {
        try {
            outcome->file = ProjectStore::openFile(projectRoot, stateDirectory);
        } catch (...) {
            outcome->problem
                = "The project's record could not be opened: " + failedFile(recordFileOf(stateDirectory, projectRoot));
        }
    });
    co_await std::move(open);
    std::optional<ProjectStore::OpenedFile> file = std::move(outcome->file);
    if (model && model->m_recordOpening == opening) {
        std::shared_ptr<ProjectStore> store;
        if (file)
            store = std::make_shared<ProjectStore>(std::move(*file), model->m_services->hub, model->m_services->clock);
        if (store && store->setAside())
            model->reportStartUpProblem(*store->setAside());
        model->setRecord(std::move(store));
        model->setRecordIssue(std::move(outcome->problem));
    }
    opening->finish(nullptr);
}

QCoro::Task<void> AppModel::recordSettled()
{
    const std::shared_ptr<ConnectionStart> opening = m_recordOpening;
    if (opening && !opening->finished())
        co_await qCoro(opening.get(), &ConnectionStart::done);
}

} // namespace quorl
