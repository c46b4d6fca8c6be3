#include "shell/views/record_window_body.h"

#include "app/recent_projects.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "shell/views/project_scoped.h"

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

QWidget *recordWindowIssue(RecordWindowBody body, const std::optional<std::string> &recordIssue, QWidget *parent)
{
    const bool issue = body == RecordWindowBody::recordIssue && recordIssue;
    return new LifecycleRecordIssue(issue ? QString::fromStdString(*recordIssue) : QString::fromUtf8(ProjectScoped::notOpen),
                                    parent);
}

} // namespace quorl
