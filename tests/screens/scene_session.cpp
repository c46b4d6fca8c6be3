#include "screens/scene_session.h"

#include "app/model/app_model.h"
#include "record/database/project_identity.h"
#include "record/project_store.h"
#include "record/built_records.h"

namespace quorl::testing {

AppModel *openSceneSession(AppModel &root, const std::filesystem::path &folder)
{
    placeCurrentRecord(ProjectStore::databaseURL(root.stateDirectory(), ProjectIdentity::ensure(folder)));
    return root.openSession(folder);
}

} // namespace quorl::testing
