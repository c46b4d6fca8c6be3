#include "record/types/gate_run.h"

#include "core/quorl_error.h"
#include "record/types/check.h"
#include "record/row.h"

namespace quorl {
namespace {

Columns encodeGateRun(const GateRun &run)
{
    return {
        {"kind", sql(run.kind)},
        {"subject_kind", sql(run.subjectKind())},
        {"subject_id", sqlUUID(run.subjectID)},
        {"commit_sha", SQLValue(run.commitSHA)},
        {"requested_by", sql(run.requestedBy)},
        {"started_at", sqlDate(run.startedAt)},
        {"finished_at", sqlDate(run.finishedAt)},
        {"result", sql(run.result)},
        {"log_path", sqlText(run.logPath)},
    };
}

GateRun decodeGateRun(const Row &row)
{
    const auto kind = row.requiredEnum<GateKind>("kind");
    const QUuid subjectID = row.uuid("subject_id");
    std::string commitSHA = row.text("commit_sha");
    const auto requestedBy = row.requiredEnum<GateRequester>("requested_by");
    const Date startedAt = row.date("started_at");
    const auto finishedAt = row.optionalDate("finished_at");
    const auto result = row.optionalEnum<GateResult>("result");
    auto logPath = row.optionalText("log_path");
    GateRun run = row.stamped(
        GateRun(kind, subjectID, std::move(commitSHA), requestedBy, startedAt, finishedAt, result, std::move(logPath)));
    // The subject kind follows from the kind; a row where they disagree was
    // not written by this record.
    if (row.requiredEnum<GateSubjectKind>("subject_kind") != run.subjectKind())
        throw QuorlError("gate_runs.subject_kind does not match its kind.");
    return run;
}

void validateGateRun(const GateRun &run)
{
    Check::notBlank(run.commitSHA, "A gate run's commit");
    if (run.finishedAt.has_value() != run.result.has_value())
        throw QuorlError("A gate run's finish and result go together.");
}

} // namespace

GateRun::GateRun(GateKind kind, const QUuid &subjectID, std::string commitSHA, GateRequester requestedBy,
                 Date startedAt, std::optional<Date> finishedAt, std::optional<GateResult> result,
                 std::optional<std::string> logPath)
    : kind(kind),
      subjectID(subjectID),
      commitSHA(std::move(commitSHA)),
      requestedBy(requestedBy),
      startedAt(startedAt),
      finishedAt(finishedAt),
      result(result),
      logPath(std::move(logPath))
{
}

const RecordSchema<GateRun> GateRun::schema{"gate_runs", encodeGateRun, decodeGateRun, validateGateRun};

} // namespace quorl
