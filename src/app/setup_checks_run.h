#pragma once

#include "project/setup_checks.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <filesystem>
#include <memory>
#include <set>
#include <vector>

namespace quorl {

class AppModel;
class GovernanceLibrary;
class ProjectStore;
struct Finding;

// What the setup checks of a project are given: the person's registry
// pattern count while the model lives and the count is installed, the
// readable patterns and principles counted through the governance library
// when there is one, and the environments' isolation proof.
QCoro::Task<SetupChecks::Context> setupChecksContext(QPointer<AppModel> model, std::filesystem::path project,
                                                     std::shared_ptr<ProjectStore> store,
                                                     std::shared_ptr<GovernanceLibrary> governance);

// An engine's setup run: checks and records the gaps, then, while the model
// lives and its open record is this store, publishes the README excerpt
// and the findings when they changed. Gives the unsettled setup findings;
// throws what the checks or the README read threw, the findings recorded
// before staying.
QCoro::Task<std::vector<Finding>> runSetupChecks(QPointer<AppModel> model, std::shared_ptr<ProjectStore> store,
                                                 std::filesystem::path project,
                                                 std::shared_ptr<GovernanceLibrary> governance,
                                                 std::set<SetupPart> requested);

} // namespace quorl
