#include "app/browser_routes.h"

namespace quorl {

void BrowserRoutes::registerRecord(const std::shared_ptr<ProjectStore> &record, const std::string &projectPath)
{
    std::erase_if(m_records, [](const auto &entry) { return entry.second.expired(); });
    if (record)
        m_records[projectPath] = record;
}

std::shared_ptr<ProjectStore> BrowserRoutes::record(const std::string &projectPath) const
{
    const auto found = m_records.find(projectPath);
    return found == m_records.end() ? nullptr : found->second.lock();
}

} // namespace quorl
