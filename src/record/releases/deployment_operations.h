#pragma once

#include "record/releases/deployment.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

class StoreSession;

// The project's deployments, kept by name. Each operation is one
// transaction; a change reaches every release that runs the deployment.

// Creates or updates the deployment of the trimmed name. A new one needs
// its deploy command and goes last. An empty or blank smoke command and an
// empty working folder clear them; a field left out keeps its value. With
// a position the deployment moves there, clamped to the list's end.
Deployment setDeployment(StoreSession &session, const std::string &name, const std::optional<std::string> &deploy,
                         const std::optional<std::string> &smoke, const std::optional<std::string> &cwd,
                         std::optional<std::int64_t> position);
// Soft-deletes the deployment of exactly that name and closes the gap in
// the order. Releases keep their links to it but no longer run it.
void removeDeployment(StoreSession &session, const std::string &name);

// Deployment commands run in the release's worktree, so their working
// folder is a relative path that stays inside it once ".." is resolved.
void requireFolderInsideProject(std::string_view cwd);

} // namespace quorl
