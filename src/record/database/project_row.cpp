#include "record/database/project_row.h"

#include "record/row.h"

namespace quorl {
namespace {

Columns encode(const ProjectRow &)
{
    return {};
}

ProjectRow decodeProjectRow(const Row &row)
{
    return row.stamped(ProjectRow(row.uuid("id")));
}

} // namespace

const RecordSchema<ProjectRow> ProjectRow::schema{"project", encode, decodeProjectRow, acceptEveryRecord<ProjectRow>};

} // namespace quorl
