#include "screens/scene_session.h"

#include "app/model/app_model.h"
#include "record/database/project_identity.h"
#include "record/project_store.h"
#include "record/built_records.h"
#include "support/run_task.h"

namespace quorl::testing {

AppModel *openSceneSession(AppModel &root, const std::filesystem::path &folder)
{
    std::filesystem::create_directories(folder);
    placeCurrentRecord(ProjectStore::databaseURL(root.stateDirectory(), ProjectIdentity::ensure(folder)));
    AppModel *session = root.openSession(folder);
    if (session)
        runTask(session->recordSettled());
    return session;
}

AppModel *openSettledSceneSession(AppModel &root, const std::filesystem::path &folder)
{
    AppModel *session = openSceneSession(root, folder);
    // A refresh starts once the opening's own has ended, and writes the
    // knowledge last.
    if (session)
        runTask(session->refreshProjectSetup());
    return session;
}

} // namespace quorl::testing
