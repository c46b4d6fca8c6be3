#include "shell/views/record_window_body.h"

#include "app/recent_projects.h"

namespace quorl {

RecordWindowBody recordWindowBody(const std::optional<std::filesystem::path> &project, bool recordOpen,
                                  const std::optional<std::string> &recordIssue, const std::string &target)
{
    if (!project || standardizedPath(project->string()) != standardizedPath(target))
        return RecordWindowBody::notOpen;
    if (recordOpen)
        return RecordWindowBody::content;
    return recordIssue ? RecordWindowBody::recordIssue : RecordWindowBody::notOpen;
}

} // namespace quorl
