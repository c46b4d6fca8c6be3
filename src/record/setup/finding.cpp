#include "record/setup/finding.h"

#include "core/quorl_error.h"
#include "record/types/check.h"
#include "record/row.h"

namespace quorl {
namespace {

Columns encodeFinding(const Finding &finding)
{
    return {
        {"kind", sql(finding.kind)},
        {"what", SQLValue(finding.what)},
        {"why", SQLValue(finding.why)},
        {"where", SQLValue(finding.where)},
        {"found_by", sqlUUID(finding.foundBy)},
        {"status", sql(finding.status)},
        {"done_at", sqlDate(finding.doneAt)},
        {"part", sql(finding.part)},
    };
}

Finding decodeFinding(const Row &row)
{
    const auto kind = row.requiredEnum<FindingKind>("kind");
    std::string what = row.text("what");
    std::string why = row.text("why");
    std::string where = row.text("where");
    const auto foundBy = row.optionalUUID("found_by");
    const auto status = row.requiredEnum<FindingStatus>("status");
    const auto doneAt = row.optionalDate("done_at");
    const auto part = row.optionalEnum<SetupPart>("part");
    return row.stamped(Finding(kind, std::move(what), std::move(why), std::move(where), foundBy, status, doneAt, part));
}

void validateFinding(const Finding &finding)
{
    Check::notBlank(finding.what, "What a finding found");
    Check::notBlank(finding.why, "Why a finding matters");
    Check::oneLine(finding.why, "A finding's why");
    if ((finding.status == FindingStatus::done) != finding.doneAt.has_value())
        throw QuorlError("A finding is done exactly when it has done_at.");
    if ((finding.kind == FindingKind::setup) != finding.part.has_value())
        throw QuorlError("A setup finding names its part, and only a setup finding does.");
}

} // namespace

Finding::Finding(FindingKind kind, std::string what, std::string why, std::string where, std::optional<QUuid> foundBy,
                 FindingStatus status, std::optional<Date> doneAt, std::optional<SetupPart> part)
    : kind(kind),
      what(std::move(what)),
      why(std::move(why)),
      where(std::move(where)),
      foundBy(foundBy),
      status(status),
      doneAt(doneAt),
      part(part)
{
}

const RecordSchema<Finding> Finding::schema{"housekeeping", encodeFinding, decodeFinding, validateFinding};

} // namespace quorl
