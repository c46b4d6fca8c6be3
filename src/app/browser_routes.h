#pragma once

#include <map>
#include <memory>
#include <string>

namespace quorl {

class ProjectStore;

// The open project records by project path, for the links that name a
// record's pages. Records are held weakly.
class BrowserRoutes {
public:
    // Drops the entries whose record is gone, then registers a present one.
    void registerRecord(const std::shared_ptr<ProjectStore> &record, const std::string &projectPath);
    std::shared_ptr<ProjectStore> record(const std::string &projectPath) const;

private:
    std::map<std::string, std::weak_ptr<ProjectStore>> m_records;
};

} // namespace quorl
