#include "record/releases/deployment.h"

#include "core/quorl_error.h"
#include "record/types/check.h"
#include "record/row.h"

namespace quorl {
namespace {

Columns encodeDeployment(const Deployment &deployment)
{
    return {
        {"name", SQLValue(deployment.name)},
        {"position", SQLValue(deployment.position)},
        {"deploy_command", SQLValue(deployment.deployCommand)},
        {"smoke_command", sqlText(deployment.smokeCommand)},
        {"cwd", sqlText(deployment.cwd)},
    };
}

Deployment decodeDeployment(const Row &row)
{
    std::string name = row.text("name");
    const std::int64_t position = row.integer("position");
    std::string deployCommand = row.text("deploy_command");
    auto smokeCommand = row.optionalText("smoke_command");
    auto cwd = row.optionalText("cwd");
    return row.stamped(
        Deployment(std::move(name), position, std::move(deployCommand), std::move(smokeCommand), std::move(cwd)));
}

void validateDeployment(const Deployment &deployment)
{
    Check::notBlank(deployment.name, "A deployment's name");
    Check::oneLine(deployment.name, "A deployment's name");
    if (deployment.position < 1)
        throw QuorlError("A deployment's place in the order is 1 or more.");
    Check::notBlank(deployment.deployCommand, "A deployment's deploy command");
    if (deployment.smokeCommand)
        Check::notBlank(*deployment.smokeCommand, "A deployment's smoke command");
}

} // namespace

Deployment::Deployment(std::string name,
                       std::int64_t position,
                       std::string deployCommand,
                       std::optional<std::string> smokeCommand,
                       std::optional<std::string> cwd)
    : name(std::move(name)),
      position(position),
      deployCommand(std::move(deployCommand)),
      smokeCommand(std::move(smokeCommand)),
      cwd(std::move(cwd))
{
}

const RecordSchema<Deployment> Deployment::schema{"deployments", encodeDeployment, decodeDeployment, validateDeployment};

} // namespace quorl
