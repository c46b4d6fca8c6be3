#include "lifecycle/engine/environments/start_service_form.h"

#include "app/model/app_model.h"
#include "core/text/blank_trimming.h"
#include "lifecycle/engine/snapshot/services_board.h"
#include "record/setup/service.h"

#include <QPointer>

namespace quorl {

bool StartServiceForm::ready() const
{
    if (trimmedOfBlanks(name).empty() || trimmedOfBlanks(command).empty())
        return false;
    return trimmedOfBlanks(ports).empty() || !Service::portNumbers(ports).empty();
}

std::string StartServiceForm::directory(const std::optional<std::filesystem::path> &project) const
{
    if (trimmedOfBlanks(cwd).empty())
        return project ? project->string() : std::string();
    const std::filesystem::path typed(cwd);
    if (typed.is_relative() && project)
        return (*project / typed).lexically_normal().string();
    return cwd;
}

QCoro::Task<bool> StartServiceForm::start(ServicesBoard &board, AppModel &model)
{
    QPointer<ServicesBoard> alive(&board);
    const std::string folder = directory(model.project());
    auto starting = board.start(trimmedOfBlanks(name), command, folder, ports, url, model);
    const bool started = co_await std::move(starting);
    if (!started && alive)
        m_failure = alive->error().value_or("The service did not start.");
    else
        m_failure.reset();
    co_return started;
}

} // namespace quorl
