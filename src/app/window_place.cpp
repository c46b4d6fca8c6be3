#include "app/window_place.h"

namespace quorl {

WindowPlace::WindowPlace(WorkspaceSection section, std::optional<std::string> item)
    : section(section), label(quorl::title(section)), item(std::move(item))
{
}

WindowPlace::WindowPlace(std::optional<WorkspaceSection> section, std::string label, std::optional<std::string> item)
    : section(section), label(std::move(label)), item(std::move(item))
{
}

std::string WindowPlace::title(const std::string &project) const
{
    std::string result = project + " | " + label;
    if (item)
        result += " | " + *item;
    return result;
}

} // namespace quorl
