#pragma once

#include "lifecycle/engine/tools/tool_permission.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace quorl {

// The lifecycle engine's tool set and who may call each tool.
namespace ToolCatalogue {

// In catalogue order: the 39 of the plain list, then the setup tools, then
// the service tools.
const std::vector<std::string> &list();
const std::set<std::string> &names();
const std::set<std::string> &setupTools();
const std::set<std::string> &serviceTools();
// A tool without a row is open to every role, ad hoc included.
const std::map<std::string, ToolPermission> &permissions();

} // namespace ToolCatalogue

} // namespace quorl
