#include "record/database/project_row.h"

#include "record/row.h"

namespace quorl {
namespace {

Columns encodeProjectRow(const ProjectRow &)
{
    return {};
}

ProjectRow decodeProjectRow(const Row &row)
{
    return row.stamped(ProjectRow(row.uuid("id")));
}

} // namespace

const RecordSchema<ProjectRow> ProjectRow::schema{"project", encodeProjectRow, decodeProjectRow, acceptEveryRecord<ProjectRow>};

} // namespace quorl
