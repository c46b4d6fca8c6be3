#pragma once

#include "workspace/workspace_git.h"

#include <string_view>
#include <vector>

namespace quorl {

// Git's `status --porcelain=v1 -z` listing as changes, in git's order: the
// Git page and a conversation's file list read it alike, so that both say
// the same of a file.
std::vector<WorkspaceGit::Change> gitStatusChanges(std::string_view output);

} // namespace quorl
