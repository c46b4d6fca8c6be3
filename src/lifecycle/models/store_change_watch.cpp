#include "lifecycle/models/store_change_watch.h"

#include "record/project_store.h"

namespace quorl {

NotificationHub::Subscription watchStoreChanges(NotificationHub &hub, const ProjectStore *store,
                                                std::function<void()> changed)
{
    return hub.subscribe(std::string(ProjectStore::didChange),
                         [store, changed = std::move(changed)](QObject *sender) {
                             if (sender == store)
                                 changed();
                         });
}

} // namespace quorl
