#include "work_record_generator.h"

#include "record/project_store.h"
#include "record/store_session.h"

#include <QCoro/QCoroTask>

#include <filesystem>

namespace quorl {

LargeProject::LargeProject(const WorkRecordSize &size)
{
    // A project's state is written only into a project folder that is there.
    const std::string project = directory.filePath(QStringLiteral("project")).toStdString();
    std::filesystem::create_directories(project);
    store = ProjectStore::open(project, directory.filePath(QStringLiteral("state")).toStdString(), hub);
    auto fill = store->transaction([&size](StoreSession &session) { return generateWorkRecord(session, size); });
    made = QCoro::waitFor(std::move(fill));
}

LargeProject::~LargeProject() = default;

} // namespace quorl
