#pragma once

#include "record/record_schema.h"
#include "record/store_record.h"
#include "record/vocabulary/vocabulary_requests.h"

#include <QUuid>

#include <cstdint>
#include <string>

namespace quorl {

// One choice offered with a show or a question, at its place among that
// subject's options.
struct Option : StoreRecord {
    OptionAboutKind aboutKind;
    // A show or a question, as `aboutKind` says; no reference in the table.
    QUuid aboutID;
    std::int64_t position;
    // One line.
    std::string title;
    std::string detail;
    bool recommended;

    Option(OptionAboutKind aboutKind, const QUuid &aboutID, std::int64_t position, std::string title,
           std::string detail, bool recommended);

    bool operator==(const Option &) const = default;

    static const RecordSchema<Option> schema;
};

} // namespace quorl
