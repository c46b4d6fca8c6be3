#pragma once

#include "migration/quorl2_migration.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {
class ProjectStore;
}

namespace quorl::Quorl2Migration {

// Moves the surveyed project into its record: copies the attachments beside
// the record, writes one Planning item per open epic and story, removes the
// files of what it wrote and of what was done, and tidies up. Never throws:
// every failure is a problem of the report. Its file work runs on the pool.
QCoro::Task<Report> run(Survey survey, std::shared_ptr<ProjectStore> store);

} // namespace quorl::Quorl2Migration
