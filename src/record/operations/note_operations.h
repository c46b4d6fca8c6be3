#pragma once

#include "record/types/item.h"
#include "record/types/note.h"

#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

class StoreSession;

// Leaves a note on an item, an epic or a release, with a note_added event
// in the subject's history.
Note note(StoreSession &session, NoteAboutKind about, const QUuid &aboutID, const std::string &text,
          const std::optional<QUuid> &by);
// A note read already keeps its first reading time.
Note markRead(StoreSession &session, const QUuid &noteID);
// Turns work put off into a new backlog item; the source item stays as it is.
Item deferToItem(StoreSession &session, const QUuid &from, const std::string &title, const std::string &body,
                 const QUuid &by);

} // namespace quorl
