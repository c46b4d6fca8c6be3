#include "governance/governance_active_categories.h"

#include "core/processes/background_work.h"
#include "project/ordered_json.h"
#include "project/project_queue_settings.h"

#include <memory>

namespace quorl {

std::optional<std::set<std::string>> governanceActiveCategories(const std::filesystem::path &project)
{
    OrderedJSON document;
    try {
        document = ProjectQueueSettings::document(project);
    } catch (...) {
        // A settings file that cannot be read or parsed names no scopes.
        return std::nullopt;
    }
    const OrderedJSON *active = document["activeCategories"];
    if (!active || active->kind() != OrderedJSON::Kind::array)
        return std::nullopt;
    std::set<std::string> ids;
    for (const OrderedJSON &element : active->elements()) {
        if (element.kind() != OrderedJSON::Kind::string)
            return std::nullopt;
        ids.insert(element.text());
    }
    return ids;
}

QCoro::Task<std::optional<std::set<std::string>>> loadGovernanceActiveCategories(std::filesystem::path project)
{
    auto read = std::make_shared<std::optional<std::set<std::string>>>();
    auto reading = runInBackground([project, read] { *read = governanceActiveCategories(project); });
    co_await std::move(reading);
    std::optional<std::set<std::string>> result = *read;
    co_return result;
}

} // namespace quorl
