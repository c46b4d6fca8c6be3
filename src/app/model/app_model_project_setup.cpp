#include "app/model/app_model.h"

#include "app/lifecycle_hooks.h"
#include "core/quorl_error.h"
#include "project/ordered_json.h"
#include "project/project_queue_settings.h"

namespace quorl {
namespace {

namespace fs = std::filesystem;

QCoro::Task<void> refreshing(QPointer<AppModel> model, std::set<SetupPart> requested)
{
    if (!model || !model->project())
        co_return;
    const fs::path project = *model->project();
    EngineHooks *engine = model->engine();
    if (!engine) {
        model->setProjectSetup(ProjectSetupState{});
    } else {
        try {
            auto checking = engine->runSetupChecks(std::move(requested));
            co_await std::move(checking);
        } catch (...) {
            if (model)
                model->setIssue("The setup checks could not run: " + errorDescription(std::current_exception()));
        }
    }
    // The knowledge follows the checks, so it carries what they just settled.
    if (!model)
        co_return;
    auto writing = model->writeProjectKnowledge(project);
    co_await std::move(writing);
}

} // namespace

void AppModel::projectOpened(const fs::path &project)
{
    try {
        const OrderedJSON settings = ProjectQueueSettings::document(project);
        const OrderedJSON *name = settings["name"];
        if (!name || name->kind() != OrderedJSON::Kind::string || name->text().empty())
            setPendingProjectSheet(true);
    } catch (...) {
        setIssue("The project's settings could not be read: " + errorDescription(std::current_exception()));
    }
    // Runs on whether or not anyone waits for it.
    [[maybe_unused]] auto refresh = refreshProjectSetup();
}

QCoro::Task<void> AppModel::refreshProjectSetup(std::set<SetupPart> requested)
{
    QPointer<AppModel> self(this);
    return projectSetupTask.start([self, requested] { return refreshing(self, requested); });
}

QCoro::Task<void> EngineHooks::dismissSetup(SetupPart)
{
    throw QuorlError("No project record is open.");
    co_return;
}

QCoro::Task<std::optional<std::string>> EngineHooks::closedEnvironment(std::filesystem::path)
{
    co_return std::nullopt;
}

QCoro::Task<void> AppModel::dismissSetup(SetupPart part)
{
    const std::shared_ptr<EngineHooks> engine = m_engine;
    if (!engine)
        throw QuorlError(m_recordIssue.value_or("No project record is open."));
    auto dismissing = engine->dismissSetup(part);
    co_await std::move(dismissing);
}

} // namespace quorl
