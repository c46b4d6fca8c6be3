#pragma once

#include "app/model/app_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

namespace quorl {

class ObservableModel;
class ProjectWindowRegistry;

// Calls `evaluate` on the turn of the event loop after the model announced
// a change (the announcement comes before the change), once however many
// announcements that turn brought, for as long as `owner` lives.
void followChanges(QObject *owner, ObservableModel &model, std::function<void()> evaluate);

// The placeholder of a project window whose session is not open: the
// folder's name with "Opening the project…" while it opens the session
// when it appears, else the reason it could not.
class ClosedProject final : public QWidget {
    Q_OBJECT

public:
    static constexpr const char *opening = "Opening the project…";
    static constexpr const char *unavailable = "The project folder is unavailable.";

    ClosedProject(AppModel &root, std::string path, QWidget *parent = nullptr);

    const std::optional<std::string> &issue() const { return m_issue; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();

    QPointer<AppModel> m_root;
    std::string m_path;
    std::optional<std::string> m_issue;
    QWidget *m_content = nullptr;
    bool m_tried = false;
};

// A per-project window's content for the open session of its project
// path: the content made for the session, registered with the project's
// windows and published as the window's project session; else, with
// `opening`, the placeholder that opens the project, or the text "Its
// project is not open.". It follows the root model, so the content comes
// and goes with the session.
class ProjectScoped final : public QWidget {
    Q_OBJECT

public:
    using Content = std::function<QWidget *(AppModel &session, QWidget *parent)>;

    static constexpr const char *notOpen = "Its project is not open.";

    ProjectScoped(AppModel &root, std::string path, bool opening, Content content, QWidget *parent = nullptr);

    // The session the content is shown for, none while it is not open.
    AppModel *session() const { return m_session; }
    QWidget *content() const { return m_content; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void evaluate();
    void registerWindow();

    QPointer<AppModel> m_root;
    std::string m_path;
    bool m_opening;
    Content m_makeContent;
    QPointer<AppModel> m_session;
    bool m_placeholder = false;
    QWidget *m_content = nullptr;
};

} // namespace quorl
