#include "record/operations/prototype_operations.h"

#include "core/quorl_error.h"
#include "record/operations/event_recording.h"
#include "record/types/item.h"
#include "record/vocabulary/one_line.h"
#include "record/store_session.h"

namespace quorl {

Prototype recordPrototype(StoreSession &session, const QUuid &itemID, PrototypeMode mode, const std::string &path,
                          const std::optional<QUuid> &surface, const std::optional<std::string> &settled,
                          const QUuid &by)
{
    return session.transaction([&] {
        session.require<Item>(itemID);
        Prototype stored = session.insertRow(Prototype(itemID, mode, path, surface, settled, std::nullopt));
        recordEvent(session, EventKind::prototypeCreated, EventSubjectKind::item, itemID, by, oneLine(path));
        return stored;
    });
}

Prototype burnPrototype(StoreSession &session, const QUuid &prototypeID)
{
    return session.transaction([&] {
        Prototype prototype = session.require<Prototype>(prototypeID);
        if (prototype.burntAt)
            throw QuorlError("This prototype is already burnt.");
        prototype.burntAt = session.now();
        Prototype stored = session.updateRow(prototype);
        recordEvent(session, EventKind::prototypeBurnt, EventSubjectKind::item, stored.itemID, std::nullopt,
                    oneLine(stored.path));
        return stored;
    });
}

} // namespace quorl
