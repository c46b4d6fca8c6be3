#pragma once

#include "lifecycle/pages/environments_window_state.h"

#include <QPointer>
#include <QSize>
#include <QTimeZone>
#include <QWidget>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace quorl {

class AppModel;
class Clock;
class EnvironmentsBody;
class EnvironmentsWindowModel;
class NotificationHub;
class ProjectManagerButton;
class SceneRegistry;

// The Environments window's drawing of one state: the head with the
// isolation proof's button, then the content case the state names. It
// keeps the body of a loaded window across states, so what is typed and
// the scroll position stay.
class EnvironmentsWindowView final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *proveTitle = "Prove isolation";
    static constexpr const char *provingTitle = "Proving…";
    static constexpr const char *proveHelp = "Quorl makes two environments, sets both up, compares and closes them; "
                                             "then the project manager tests the rest.";

    EnvironmentsWindowView(AppModel &session, EnvironmentsWindowActions actions, QTimeZone zone,
                           QWidget *parent = nullptr);

    void present(const EnvironmentsWindowState &state);

    ProjectManagerButton *proveButton() const { return m_prove; }
    // The body while a snapshot is shown, else none.
    EnvironmentsBody *body() const { return m_body; }
    QWidget *content() const { return m_content; }

private:
    EnvironmentsWindowActions m_actions;
    QTimeZone m_zone;
    QVBoxLayout *m_column;
    ProjectManagerButton *m_prove;
    QWidget *m_content = nullptr;
    EnvironmentsBody *m_body = nullptr;
    std::optional<EnvironmentsWindowState::Content> m_case;
    std::string m_issue;
};

// The secondary window "Environments" of a project session: the view over
// its own model, which reloads while the window shows and measures the
// disk when it opens and when the session's record is replaced.
class LifecycleEnvironmentsWindow final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        Clock &clock;
        NotificationHub &hub;
        SceneRegistry *scenes = nullptr;
        QTimeZone zone = QTimeZone::systemTimeZone();
    };

    static constexpr QSize minimumWindowSize{720, 480};
    static constexpr QSize defaultWindowSize{1100, 760};

    LifecycleEnvironmentsWindow(AppModel &session, Services services, QWidget *parent = nullptr);
    ~LifecycleEnvironmentsWindow() override;

    EnvironmentsWindowModel &model() const { return *m_model; }
    EnvironmentsWindowView &view() const { return *m_view; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void follow();

    QPointer<AppModel> m_session;
    std::unique_ptr<EnvironmentsWindowModel> m_model;
    EnvironmentsWindowView *m_view;
    const void *m_record = nullptr;
};

// Declares the "environments" window group: one window per project,
// shown for the open session of that project.
void declareEnvironmentsScene(SceneRegistry &scenes, AppModel &root, LifecycleEnvironmentsWindow::Services services);

} // namespace quorl
