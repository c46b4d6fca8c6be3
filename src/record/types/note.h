#pragma once

#include "core/time/date.h"
#include "record/record_schema.h"
#include "record/store_record.h"
#include "record/vocabulary/vocabulary_requests.h"

#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

// Free text left on an item, an epic or a release; unread while it has no
// `readAt`.
struct Note : StoreRecord {
    NoteAboutKind aboutKind;
    QUuid aboutID;
    std::optional<QUuid> conversationID;
    std::string text;
    std::optional<Date> readAt;

    Note(NoteAboutKind aboutKind, const QUuid &aboutID, std::optional<QUuid> conversationID, std::string text,
         std::optional<Date> readAt = {});

    bool operator==(const Note &) const = default;

    static const RecordSchema<Note> schema;
};

} // namespace quorl
