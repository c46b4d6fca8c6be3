#include "record/operations/note_operations.h"

#include "record/types/epic.h"
#include "record/operations/event_recording.h"
#include "record/vocabulary/one_line.h"
#include "record/releases/release.h"
#include "record/store_session.h"

namespace quorl {

namespace {

EventSubjectKind requireNoteSubject(StoreSession &session, NoteAboutKind about, const QUuid &aboutID)
{
    switch (about) {
    case NoteAboutKind::item:
        session.require<Item>(aboutID);
        return EventSubjectKind::item;
    case NoteAboutKind::epic:
        session.require<Epic>(aboutID);
        return EventSubjectKind::epic;
    case NoteAboutKind::release:
        break;
    }
    session.require<Release>(aboutID);
    return EventSubjectKind::release;
}

} // namespace

Note note(StoreSession &session, NoteAboutKind about, const QUuid &aboutID, const std::string &text,
          const std::optional<QUuid> &by)
{
    return session.transaction([&] {
        const EventSubjectKind subjectKind = requireNoteSubject(session, about, aboutID);
        Note stored = session.insertRow(Note(about, aboutID, by, text, std::nullopt));
        recordEvent(session, EventKind::noteAdded, subjectKind, aboutID, by, oneLine(text));
        return stored;
    });
}

Note markRead(StoreSession &session, const QUuid &noteID)
{
    return session.transaction([&] {
        Note read = session.require<Note>(noteID);
        if (!read.readAt)
            read.readAt = session.now();
        return session.updateRow(read);
    });
}

Item deferToItem(StoreSession &session, const QUuid &from, const std::string &title, const std::string &body,
                 const QUuid &by)
{
    return session.transaction([&] {
        const Item source = session.require<Item>(from);
        Item stored = session.insertRow(Item(title, body, ItemPriority::unsorted, 0, ItemSourceKind::story, 1,
                                             std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                             std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                             false, PrototypeWish::optional, std::nullopt, std::nullopt, std::nullopt,
                                             std::nullopt, std::nullopt, std::nullopt));
        recordEvent(session, EventKind::itemDeferred, EventSubjectKind::item, stored.id, by,
                    "from " + oneLine(source.title));
        return stored;
    });
}

} // namespace quorl
