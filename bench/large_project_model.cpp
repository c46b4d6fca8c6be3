#include "large_project_model.h"

#include "app/app_model_fixture.h"
#include "app/model/app_model.h"

#include <cstdio>
#include <filesystem>

namespace quorl {

LargeProjectModel::LargeProjectModel()
    : m_fixture(std::make_unique<testing::AppModelFixture>()),
      m_root(m_fixture->makeRoot(false, false, m_project.directory.filePath(QStringLiteral("state")).toStdString()))
{
}

LargeProjectModel::~LargeProjectModel() = default;

AppModel *LargeProjectModel::openSession()
{
    const std::filesystem::path folder = m_project.directory.filePath(QStringLiteral("project")).toStdString();
    AppModel *session = m_root->openSession(folder);
    if (!session || !session->record()) {
        fprintf(stderr, "The generated record did not open in a session.\n");
        return nullptr;
    }
    return session;
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace quorl
