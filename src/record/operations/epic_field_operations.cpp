#include "record/operations/epic_field_operations.h"

#include "core/quorl_error.h"
#include "record/sql_value.h"
#include "record/store_session.h"
#include "record/types/epic.h"

#include <optional>

namespace quorl {

bool setEpicField(StoreSession &session, const QUuid &epicID, const std::function<void(Epic &)> &set,
                  bool unchangedWritesNothing)
{
    return session.transaction([&] {
        const std::optional<Epic> stored = session.fetch<Epic>(epicID);
        if (!stored)
            throw QuorlError("The record has no epic " + storedUUID(epicID) + ".");
        Epic changed = *stored;
        set(changed);
        if (unchangedWritesNothing && changed == *stored)
            return false;
        session.updateRow(changed);
        return true;
    });
}

} // namespace quorl
