#pragma once

#include <QPointer>
#include <QWidget>

#include <string>

namespace quorl {

class AppModel;
class DocumentOpener;
class ProjectGitView;

// The workspace's git section of a project session: the Git page of the
// session's project folder, built afresh, with a new model, whenever the
// folder or the session's workspace revision (the Reload command) changes.
class ProjectGitSection final : public QWidget {
    Q_OBJECT

public:
    ProjectGitSection(AppModel &session, DocumentOpener &documents, QWidget *parent = nullptr);

    ProjectGitView *page() const;

private:
    // The folder's path followed by the decimal revision; empty without a
    // project.
    std::string identity() const;
    void follow();

    AppModel &m_session;
    DocumentOpener &m_documents;
    std::string m_identity;
    QPointer<ProjectGitView> m_page;
};

} // namespace quorl
