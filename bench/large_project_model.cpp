#include "large_project_model.h"

#include "app/app_model_fixture.h"
#include "app/model/app_model.h"

#include <QCoro/QCoroTask>

#include <cstdio>

namespace quorl {

LargeProjectModel::LargeProjectModel(const WorkRecordSize &size)
    : m_project(size), m_fixture(std::make_unique<testing::AppModelFixture>()),
      m_root(m_fixture->makeRoot(false, false, m_project.directory.filePath(QStringLiteral("state")).toStdString()))
{
}

LargeProjectModel::~LargeProjectModel() = default;

std::filesystem::path LargeProjectModel::folder() const
{
    return m_project.directory.filePath(QStringLiteral("project")).toStdString();
}

AppModel *LargeProjectModel::openSession()
{
    AppModel *session = m_root->openSession(folder());
    // The record opens off the main thread; the pages measured start once
    // it has.
    if (!session || !testing::AppModelFixture::settledRecord(*session)) {
        fprintf(stderr, "The generated record did not open in a session.\n");
        return nullptr;
    }
    // A project opened in Quorl holds its CLAUDE.md, skills and commands,
    // which the pages that list the project's files list too. The opening
    // writes them once its setup checks are done, after a wait of its own;
    // written here, every benchmark measures the project as it then stands,
    // and none measures a write landing during it.
    QCoro::waitFor(session->writeProjectKnowledge(folder()));
    return session;
}

} // namespace quorl
