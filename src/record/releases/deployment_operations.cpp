#include "record/releases/deployment_operations.h"

#include "core/quorl_error.h"
#include "record/database/live_select.h"
#include "record/vocabulary/quoted_name.h"
#include "record/releases/release_queries.h"
#include "record/operations/renumbering.h"
#include "record/store_session.h"
#include "record/vocabulary/text_trimming.h"

#include <algorithm>
#include <filesystem>

namespace quorl {
namespace {

std::optional<Deployment> deploymentNamed(StoreSession &session, const std::string &name)
{
    return firstLive<Deployment>(session, "name = ?", "created_at, id", {SQLValue(name)});
}

} // namespace

void requireFolderInsideProject(std::string_view cwd)
{
    const std::filesystem::path folder(cwd);
    const std::filesystem::path normal = folder.lexically_normal();
    if (folder.is_absolute() || folder.has_root_directory() || (!normal.empty() && *normal.begin() == ".."))
        throw QuorlError("A deployment's working folder must be a folder inside the project; " + quotedName(cwd)
                         + " is not.");
}

Deployment setDeployment(StoreSession &session, const std::string &name, const std::optional<std::string> &deploy,
                         const std::optional<std::string> &smoke, const std::optional<std::string> &cwd,
                         std::optional<std::int64_t> position)
{
    return session.transaction([&] {
        const std::string trimmed = trimmedOfWhitespaceAndLineBreaks(name);
        const std::optional<Deployment> existing = deploymentNamed(session, trimmed);
        if (!existing && !deploy)
            throw QuorlError(quotedName(trimmed) + " is a new deployment and needs its deploy command.");
        if (cwd && !cwd->empty())
            requireFolderInsideProject(*cwd);
        if (position && *position < 1)
            throw QuorlError("A deployment's place in the order is 1 or more.");

        Deployment deployment = existing.value_or(Deployment(trimmed, 0, deploy.value_or(std::string())));
        if (existing) {
            if (deploy)
                deployment.deployCommand = *deploy;
        } else {
            const std::vector<Deployment> all = deployments(session);
            deployment.position = all.empty() ? 1 : all.back().position + 1;
        }
        if (smoke) {
            if (trimmedOfWhitespaceAndLineBreaks(*smoke).empty())
                deployment.smokeCommand.reset();
            else
                deployment.smokeCommand = *smoke;
        }
        if (cwd) {
            if (cwd->empty())
                deployment.cwd.reset();
            else
                deployment.cwd = *cwd;
        }
        const Deployment stored = existing ? session.updateRow(deployment) : session.insertRow(deployment);
        if (!position)
            return stored;

        std::vector<Deployment> order = deployments(session);
        std::erase_if(order, [&](const Deployment &other) { return other.id == stored.id; });
        const auto index = std::min<std::int64_t>(*position, std::int64_t(order.size()) + 1) - 1;
        order.insert(order.begin() + index, stored);
        renumberRows(session, std::move(order));
        return session.require<Deployment>(stored.id);
    });
}

void removeDeployment(StoreSession &session, const std::string &name)
{
    session.transaction([&] {
        const std::optional<Deployment> deployment = deploymentNamed(session, name);
        if (!deployment)
            throw QuorlError("There is no deployment called " + quotedName(name) + ".");
        session.remove<Deployment>(deployment->id);
        renumberRows(session, deployments(session));
    });
}

} // namespace quorl
