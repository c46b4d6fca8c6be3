#include "record/queries/stage_completion.h"

#include "record/row.h"

namespace quorl {
namespace {

Columns encodeStageCompletion(const StageCompletion &completion)
{
    return {
        {"subject_kind", sql(completion.subjectKind())},
        {"subject_id", sqlUUID(completion.subjectID)},
        {"stage", SQLValue(std::string(completion.stage.rawValue()))},
        {"completed_at", sqlDate(completion.completedAt)},
        {"completed_by", SQLValue(completion.completedBy.stored())},
        {"voided_at", sqlDate(completion.voidedAt)},
    };
}

StageCompletion decodeStageCompletion(const Row &row)
{
    const auto kind = row.requiredEnum<StageSubjectKind>("subject_kind");
    const Stage stage = Stage::parse(kind, row.text("stage"));
    const QUuid subjectID = row.uuid("subject_id");
    const Date completedAt = row.date("completed_at");
    const auto completedBy = row.optionalParty("completed_by");
    if (!completedBy)
        row.fail("completed_by", "present");
    const auto voidedAt = row.optionalDate("voided_at");
    return row.stamped(StageCompletion(stage, subjectID, completedAt, *completedBy, voidedAt));
}

} // namespace

StageCompletion::StageCompletion(const Stage &stage,
                                 const QUuid &subjectID,
                                 Date completedAt,
                                 const Party &completedBy,
                                 const std::optional<Date> &voidedAt)
    : stage(stage), subjectID(subjectID), completedAt(completedAt), completedBy(completedBy), voidedAt(voidedAt)
{
}

const RecordSchema<StageCompletion> StageCompletion::schema{
    "stage_completions", encodeStageCompletion, decodeStageCompletion, acceptEveryRecord<StageCompletion>};

} // namespace quorl
