#include "record/types/note.h"

#include "record/types/check.h"
#include "record/row.h"

namespace quorl {
namespace {

Columns encodeNote(const Note &note)
{
    return {
        {"about_kind", sql(note.aboutKind)},
        {"about_id", sqlUUID(note.aboutID)},
        {"conversation_id", sqlUUID(note.conversationID)},
        {"text", SQLValue(note.text)},
        {"read_at", sqlDate(note.readAt)},
    };
}

Note decodeNote(const Row &row)
{
    const auto aboutKind = row.requiredEnum<NoteAboutKind>("about_kind");
    const QUuid aboutID = row.uuid("about_id");
    const auto conversationID = row.optionalUUID("conversation_id");
    std::string text = row.text("text");
    const auto readAt = row.optionalDate("read_at");
    return row.stamped(Note(aboutKind, aboutID, conversationID, std::move(text), readAt));
}

void validateNote(const Note &note)
{
    Check::notBlank(note.text, "A note");
}

} // namespace

Note::Note(NoteAboutKind aboutKind, const QUuid &aboutID, std::optional<QUuid> conversationID, std::string text,
           std::optional<Date> readAt)
    : aboutKind(aboutKind), aboutID(aboutID), conversationID(conversationID), text(std::move(text)), readAt(readAt)
{
}

const RecordSchema<Note> Note::schema{"notes", encodeNote, decodeNote, validateNote};

} // namespace quorl
