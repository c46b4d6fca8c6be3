#pragma once

#include "migration/quorl2_migration.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {
class ProjectStore;
}

namespace quorl::Quorl2Migration {

// The survey with an entry counted imported only where the record holds the
// item its ledger noted: the ledger notes an item before it is written, so a
// run stopped in between left a file that is still to be imported. An entry
// an older run noted without its item stays imported, as that run noted a
// file only once its item was written. A record that cannot be read confirms
// nothing.
QCoro::Task<Survey> withImportsInRecord(Survey survey, std::shared_ptr<ProjectStore> store);

} // namespace quorl::Quorl2Migration
