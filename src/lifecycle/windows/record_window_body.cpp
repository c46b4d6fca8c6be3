#include "lifecycle/windows/record_window_body.h"

#include "app/model/app_model.h"
#include "app/recent_projects.h"
#include "lifecycle/pages/project_manager_host.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "record/project_store.h"
#include "widgets/layout/layout_emptying.h"
#include "window_kit/project_scoped.h"

#include <QVBoxLayout>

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

ProjectRecordWindow::ProjectRecordWindow(AppModel &session, std::string project, QSize minimum, SceneRegistry *scenes,
                                         Content makeContent, QWidget *parent)
    : QWidget(parent), m_session(&session), m_project(std::move(project)), m_makeContent(std::move(makeContent))
{
    setMinimumSize(minimum);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    ProjectManagerHost::install(this, session, scenes);
    followChanges(this, session, [this] { evaluate(); });
    evaluate();
}

void ProjectRecordWindow::evaluate()
{
    if (!m_session)
        return;
    const std::shared_ptr<ProjectStore> &record = m_session->record();
    const RecordWindowBody now = recordWindowBody(m_session->project(), bool(record), m_session->recordIssue(), m_project);
    if (m_built == now && m_issue == m_session->recordIssue() && m_record == record.get())
        return;
    m_built = now;
    m_shown = now;
    m_issue = m_session->recordIssue();
    m_record = record.get();
    emptyLayout(*layout());
    m_content = nullptr;
    if (now == RecordWindowBody::content) {
        if (m_makeContent)
            m_content = m_makeContent(*m_session, [this] { window()->close(); }, this);
    } else {
        const bool issue = now == RecordWindowBody::recordIssue && m_issue;
        m_content = new LifecycleRecordIssue(
            issue ? QString::fromStdString(*m_issue) : QString::fromUtf8(ProjectScoped::notOpen), this);
    }
    if (m_content)
        layout()->addWidget(m_content);
}

} // namespace quorl
