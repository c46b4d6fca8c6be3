#include "lifecycle/engine/project_commands.h"

#include "core/quorl_error.h"
#include "project/ordered_json.h"
#include "project/project_queue_settings.h"

namespace quorl {
namespace {

// The number's own text decides, so 4000.0 and 4e3 are refused though they
// name a port: the file is written by hand and a port is a whole number.
std::optional<std::int64_t> port(const OrderedJSON &quorl, const std::string &key)
{
    if (!quorl.isObject())
        return std::nullopt;
    const OrderedJSON *value = quorl[key];
    if (!value || value->kind() == OrderedJSON::Kind::null)
        return std::nullopt;
    const auto refuse = [&]() -> std::optional<std::int64_t> {
        throw QuorlError("The project's quorl." + key + " setting must be a port number.");
    };
    if (value->kind() != OrderedJSON::Kind::number)
        return refuse();
    std::string_view text = value->text();
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    if (text.empty() || text.size() > 6)
        return refuse();
    std::int64_t number = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9')
            return refuse();
        number = number * 10 + (digit - '0');
    }
    if (value->text().front() == '-')
        number = -number;
    if (number < 1 || number > 65535)
        return refuse();
    return number;
}

} // namespace

ProjectCommands ProjectCommands::load(const std::filesystem::path &project)
{
    const ProjectQueueSettings settings = ProjectQueueSettings::load(project);
    const OrderedJSON document = ProjectQueueSettings::document(project);
    const OrderedJSON *member = document["quorl"];
    const OrderedJSON quorl = member ? *member : OrderedJSON::object();
    ProjectCommands commands;
    commands.setupCommand = settings.setupCommand;
    commands.stopCommand = settings.stopCommand;
    commands.portBase = port(quorl, "portBase");
    commands.portStride = port(quorl, "portStride");
    return commands;
}

} // namespace quorl
