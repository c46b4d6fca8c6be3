#pragma once

#include "core/time/date.h"
#include "record/record_schema.h"
#include "record/store_record.h"
#include "record/types/token_count.h"
#include "record/vocabulary/vocabulary_history.h"

#include <QUuid>

#include <optional>

namespace quorl {

// One span of time a subject spent in one state, with the tokens used in
// it. It is open while it has no end.
struct Stretch : StoreRecord {
    StretchSubjectKind subjectKind;
    QUuid subjectID;
    StretchKind kind;
    Date startedAt;
    std::optional<Date> endedAt;
    TokenCount tokens;

    Stretch(StretchSubjectKind subjectKind, const QUuid &subjectID, StretchKind kind, Date startedAt,
            std::optional<Date> endedAt = {}, TokenCount tokens = {});

    bool isOpen() const { return !endedAt; }
    // The seconds of the stretch inside the window from `from` (or its
    // start) to `to`; an open stretch runs up to `to`. Never negative.
    double seconds(std::optional<Date> from, Date to) const;

    bool operator==(const Stretch &) const = default;

    static const RecordSchema<Stretch> schema;
};

// The seconds inside the window of a stretch that runs from `startedAt` to
// `endedAt`, as Stretch::seconds gives them: for reads that keep only a
// stretch's times.
double secondsInWindow(Date startedAt, const std::optional<Date> &endedAt, std::optional<Date> from, Date to);

} // namespace quorl
