#include "work_record_generator.h"

#include "record/project_store.h"
#include "record/store_session.h"

#include <QCoro/QCoroTask>

namespace quorl {

LargeProject::LargeProject(const WorkRecordSize &size)
{
    store = ProjectStore::open(directory.filePath(QStringLiteral("project")).toStdString(),
                               directory.filePath(QStringLiteral("state")).toStdString(), hub);
    auto fill = store->transaction([&size](StoreSession &session) { return generateWorkRecord(session, size); });
    made = QCoro::waitFor(std::move(fill));
}

LargeProject::~LargeProject() = default;

} // namespace quorl
