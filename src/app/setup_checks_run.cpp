#include "app/setup_checks_run.h"

#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "governance/governance_library.h"
#include "project/project_readme.h"
#include "record/setup/finding.h"
#include "workspace/environment_disk.h"

#include <array>

namespace quorl {
namespace {

namespace fs = std::filesystem;

QCoro::Task<std::size_t> readableDocuments(std::shared_ptr<GovernanceLibrary> governance, fs::path project)
{
    static constexpr std::array kinds{GovernanceKind::patterns, GovernanceKind::principles};
    std::size_t count = 0;
    for (const GovernanceKind kind : kinds) {
        auto listing = governance->list(project, kind);
        const GovernanceListing library = co_await std::move(listing);
        count += library.items.size();
    }
    co_return count;
}

} // namespace

QCoro::Task<SetupChecks::Context> setupChecksContext(QPointer<AppModel> model, fs::path project,
                                                     std::shared_ptr<ProjectStore> store,
                                                     std::shared_ptr<GovernanceLibrary> governance)
{
    SetupChecks::Context context;
    context.project = project;
    if (model && model->shared().registryPatternCount) {
        auto counting = model->shared().registryPatternCount();
        if (const std::optional<int> count = co_await std::move(counting))
            context.registryPatterns = *count;
    }
    if (governance)
        context.readableDocuments = [governance, project] { return readableDocuments(governance, project); };
    context.isolationProven = [store] { return EnvironmentsSnapshot::proven(store); };
    co_return context;
}

QCoro::Task<std::vector<Finding>> runSetupChecks(QPointer<AppModel> model, std::shared_ptr<ProjectStore> store,
                                                 fs::path project, std::shared_ptr<GovernanceLibrary> governance,
                                                 std::set<SetupPart> requested)
{
    auto building = setupChecksContext(model, project, store, std::move(governance));
    SetupChecks::Context context = co_await std::move(building);
    auto running = SetupChecks::run(store, std::move(context), std::move(requested));
    std::vector<Finding> findings = co_await std::move(running);
    if (!model || model->record() != store)
        co_return findings;
    auto reading = ProjectReadme::readBeginning(project);
    const std::optional<std::string> readme = co_await std::move(reading);
    // The README read gave the model time to close its record meanwhile.
    if (!model || model->record() != store)
        co_return findings;
    ProjectSetupState state{ProjectReadme::quote(readme), findings};
    if (model->projectSetup() != state)
        model->setProjectSetup(std::move(state));
    co_return findings;
}

} // namespace quorl
