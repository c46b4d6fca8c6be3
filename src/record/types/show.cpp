#include "record/types/show.h"

#include "core/quorl_error.h"
#include "record/types/check.h"
#include "record/row.h"

namespace quorl {
namespace {

Columns encodeShow(const Show &show)
{
    return {
        {"story_id", sqlUUID(show.storyID)},
        {"subtask_id", sqlUUID(show.subtaskID)},
        {"surface_id", sqlUUID(show.surfaceID)},
        {"conversation_id", sqlUUID(show.conversationID)},
        {"commit_sha", SQLValue(show.commitSHA)},
        {"what_to_check", SQLValue(show.whatToCheck)},
        {"address", sqlText(show.address)},
        {"shown_at", sqlDate(show.shownAt)},
        {"verdict", sql(show.verdict)},
        {"verdict_at", sqlDate(show.verdictAt)},
        {"verdict_note", sqlText(show.verdictNote)},
        {"reopened_at", sqlDate(show.reopenedAt)},
        {"install", sql(show.install)},
        {"install_at", sqlDate(show.installAt)},
    };
}

Show decodeShow(const Row &row)
{
    const QUuid storyID = row.uuid("story_id");
    const auto subtaskID = row.optionalUUID("subtask_id");
    const QUuid surfaceID = row.uuid("surface_id");
    const QUuid conversationID = row.uuid("conversation_id");
    std::string commitSHA = row.text("commit_sha");
    std::string whatToCheck = row.text("what_to_check");
    auto address = row.optionalText("address");
    const Date shownAt = row.date("shown_at");
    const auto verdict = row.optionalEnum<ShowVerdict>("verdict");
    const auto verdictAt = row.optionalDate("verdict_at");
    auto verdictNote = row.optionalText("verdict_note");
    const auto reopenedAt = row.optionalDate("reopened_at");
    const auto install = row.optionalEnum<InstallResult>("install");
    const auto installAt = row.optionalDate("install_at");
    return row.stamped(Show(storyID, subtaskID, surfaceID, conversationID, std::move(commitSHA),
                            std::move(whatToCheck), std::move(address), shownAt, verdict, verdictAt,
                            std::move(verdictNote), reopenedAt, install, installAt));
}

void validateShow(const Show &show)
{
    Check::notBlank(show.commitSHA, "A show's commit");
    Check::notBlank(show.whatToCheck, "What to check");
    if (show.address)
        Check::notBlank(*show.address, "A show's address, when given,");
    if (show.verdict.has_value() != show.verdictAt.has_value())
        throw QuorlError("A show's verdict and its time go together.");
    if (show.install.has_value() != show.installAt.has_value())
        throw QuorlError("A show's install result and its time go together.");
}

} // namespace

Show::Show(const QUuid &storyID, std::optional<QUuid> subtaskID, const QUuid &surfaceID, const QUuid &conversationID,
           std::string commitSHA, std::string whatToCheck, std::optional<std::string> address, Date shownAt,
           std::optional<ShowVerdict> verdict, std::optional<Date> verdictAt, std::optional<std::string> verdictNote,
           std::optional<Date> reopenedAt, std::optional<InstallResult> install, std::optional<Date> installAt)
    : storyID(storyID),
      subtaskID(subtaskID),
      surfaceID(surfaceID),
      conversationID(conversationID),
      commitSHA(std::move(commitSHA)),
      whatToCheck(std::move(whatToCheck)),
      address(std::move(address)),
      shownAt(shownAt),
      verdict(verdict),
      verdictAt(verdictAt),
      verdictNote(std::move(verdictNote)),
      reopenedAt(reopenedAt),
      install(install),
      installAt(installAt)
{
}

const RecordSchema<Show> Show::schema{"shows", encodeShow, decodeShow, validateShow};

} // namespace quorl
