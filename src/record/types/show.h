#pragma once

#include "core/time/date.h"
#include "record/record_schema.h"
#include "record/store_record.h"
#include "record/vocabulary/vocabulary_proof.h"

#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

// A story, or one subtask of it, put in front of the person on a surface
// at one commit. It waits, holding a slot, until it has a verdict.
struct Show : StoreRecord {
    QUuid storyID;
    // Absent for a show of the whole story.
    std::optional<QUuid> subtaskID;
    QUuid surfaceID;
    QUuid conversationID;
    std::string commitSHA;
    std::string whatToCheck;
    std::optional<std::string> address;
    Date shownAt;
    std::optional<ShowVerdict> verdict;
    std::optional<Date> verdictAt;
    std::optional<std::string> verdictNote;
    std::optional<Date> reopenedAt;
    std::optional<InstallResult> install;
    std::optional<Date> installAt;

    Show(const QUuid &storyID, std::optional<QUuid> subtaskID, const QUuid &surfaceID, const QUuid &conversationID,
         std::string commitSHA, std::string whatToCheck, std::optional<std::string> address, Date shownAt,
         std::optional<ShowVerdict> verdict = {}, std::optional<Date> verdictAt = {},
         std::optional<std::string> verdictNote = {}, std::optional<Date> reopenedAt = {},
         std::optional<InstallResult> install = {}, std::optional<Date> installAt = {});

    bool operator==(const Show &) const = default;

    static const RecordSchema<Show> schema;
};

} // namespace quorl
