#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace quorl {

class AppModel;
class SceneRegistry;

// What a project's secondary window shows of its session: its content, why
// the record failed to open, or that the project is not open.
enum class RecordWindowBody { content, recordIssue, notOpen };

// Both paths compared in their standard form, so a trailing slash or
// another spelling of the same folder is the same project.
RecordWindowBody recordWindowBody(const std::optional<std::filesystem::path> &project, bool recordOpen,
                                  const std::optional<std::string> &recordIssue, const std::string &target);

// A secondary window of one project's record: its content while the
// session has that project and its record open, else why the record failed
// to open, else "Its project is not open.". Its project-manager buttons
// reach the project's own project-manager window. It follows the session;
// another record, or the record opening again, makes the content afresh.
class ProjectRecordWindow : public QWidget {
    Q_OBJECT
public:
    // Builds the content; `close` dismisses this window.
    using Content = std::function<QWidget *(AppModel &session, std::function<void()> close, QWidget *parent)>;

    RecordWindowBody shown() const { return m_shown; }
    QWidget *content() const { return m_content; }

protected:
    ProjectRecordWindow(AppModel &session, std::string project, QSize minimum, SceneRegistry *scenes,
                        Content makeContent, QWidget *parent);

private:
    void evaluate();

    QPointer<AppModel> m_session;
    std::string m_project;
    Content m_makeContent;
    std::optional<RecordWindowBody> m_built;
    RecordWindowBody m_shown = RecordWindowBody::notOpen;
    std::optional<std::string> m_issue;
    const void *m_record = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace quorl
