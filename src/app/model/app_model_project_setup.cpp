#include "app/model/app_model.h"

#include "app/agents/connection_start.h"
#include "app/detached_task.h"
#include "app/lifecycle_hooks.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "project/ordered_json.h"
#include "project/project_queue_settings.h"

#include <QCoro/QCoroSignal>

namespace quorl {
namespace {

namespace fs = std::filesystem;

QCoro::Task<void> refreshing(QPointer<AppModel> model, std::set<SetupPart> requested)
{
    if (!model || !model->project())
        co_return;
    const fs::path project = *model->project();
    const std::shared_ptr<EngineHooks> engine = model->engine();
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

// What the settings file says about the sheet: whether it is asked for (no
// name of text), or why the file could not be read.
struct OpeningSettingsRead {
    bool asksForSheet = false;
    std::optional<std::string> failure;
};

QCoro::Task<void> openingSettingsRead(fs::path project, std::shared_ptr<ConnectionStart> read,
                                      std::function<void(const OpeningSettingsRead &)> answer)
{
    auto found = std::make_shared<OpeningSettingsRead>();
    auto reading = runInBackground([project, found] {
        try {
            const OrderedJSON settings = ProjectQueueSettings::document(project);
            const OrderedJSON *name = settings["name"];
            found->asksForSheet = !name || name->kind() != OrderedJSON::Kind::string || name->text().empty();
        } catch (...) {
            found->failure = errorDescription(std::current_exception());
        }
    });
    co_await std::move(reading);
    // The refresh waiting on the read goes on however the answer ends.
    std::exception_ptr failed;
    try {
        answer(*found);
    } catch (...) {
        failed = std::current_exception();
    }
    read->finish(nullptr);
    if (failed)
        std::rethrow_exception(failed);
}

// The opening's refresh waits for its settings read, so a sentence of the
// refresh about the same file comes after the read's and replaces it, and
// for the record's open, whose engine runs the checks.
QCoro::Task<void> refreshingAfterOpening(
    QPointer<AppModel> model, std::shared_ptr<ConnectionStart> read, std::shared_ptr<ConnectionStart> record)
{
    if (!read->finished())
        co_await qCoro(read.get(), &ConnectionStart::done);
    if (record && !record->finished())
        co_await qCoro(record.get(), &ConnectionStart::done);
    auto running = refreshing(model, std::set<SetupPart>());
    co_await std::move(running);
}

} // namespace

void AppModel::projectOpened(const fs::path &project)
{
    QPointer<AppModel> self(this);
    const std::uint64_t asks = ++m_projectSheetAsks;
    std::function<void(const OpeningSettingsRead &)> answer = [self, project, asks](const OpeningSettingsRead &found) {
        // Another project opened since the read began: what it found is
        // another's. The sheet asked for or put away meanwhile is decided;
        // a file that could not be read is still said.
        if (!self || self->project() != project)
            return;
        if (found.failure)
            self->setIssue("The project's settings could not be read: " + *found.failure);
        else if (found.asksForSheet && self->m_projectSheetAsks == asks)
            self->setPendingProjectSheet(true);
    };
    auto read = std::make_shared<ConnectionStart>();
    startDetached(openingSettingsRead(project, read, std::move(answer)), m_log);
    // Runs on whether or not anyone waits for it.
    [[maybe_unused]] auto refresh = projectSetupTask.start(
        [self, read, record = m_recordOpening] { return refreshingAfterOpening(self, read, record); });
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
