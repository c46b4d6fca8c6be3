#include "lifecycle/engine/snapshot/work_board_shelf.h"

#include "lifecycle/engine/lifecycle_reload.h"
#include "record/project_store.h"

#include <QObject>

namespace quorl {

namespace {

// A child of the store, so the snapshot goes with the record it was read of.
class ShelvedWorkSnapshot final : public QObject {
    Q_OBJECT
public:
    ShelvedWorkSnapshot(ProjectStore &store, MarkedWorkSnapshot read) : QObject(&store), read(std::move(read)) {}
    MarkedWorkSnapshot read;
};

ShelvedWorkSnapshot *shelvedOf(ProjectStore &store)
{
    return store.findChild<ShelvedWorkSnapshot *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

std::optional<MarkedWorkSnapshot> WorkBoardShelf::offered(ProjectStore &store, Date now,
                                                          const std::optional<std::string> &tonightAt)
{
    const ShelvedWorkSnapshot *shelved = shelvedOf(store);
    if (!shelved || shelved->read.work->tonightAt != tonightAt)
        return std::nullopt;
    const Date readAt = shelved->read.work->now;
    if (now < readAt || now - readAt >= LifecycleReload::period)
        return std::nullopt;
    return shelved->read;
}

void WorkBoardShelf::put(ProjectStore &store, MarkedWorkSnapshot read)
{
    ShelvedWorkSnapshot *shelved = shelvedOf(store);
    if (!shelved) {
        new ShelvedWorkSnapshot(store, std::move(read));
        return;
    }
    if (read.work->now >= shelved->read.work->now)
        shelved->read = std::move(read);
}

} // namespace quorl

#include "work_board_shelf.moc"
