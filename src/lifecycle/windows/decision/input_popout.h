#pragma once

#include "core/time/clock.h"
#include "lifecycle/engine/decision/input_detail.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QHBoxLayout;
class QVBoxLayout;

namespace quorl {

class AppModel;
class BrowserCatalog;
class DecisionVerdictBar;
class ProjectStore;
class SceneRegistry;
class ShowOpener;
class WindowTrail;

// What the decision view needs beyond its session: the time it loads at,
// the show openers, and the scenes through which it opens the input's own
// window and the conversation's (none: nothing opens).
struct DecisionServices {
    const Clock &clock;
    ShowOpener &shows;
    BrowserCatalog &browsers;
    SceneRegistry *scenes = nullptr;
    // Runs git for the commits since a show; empty runs the engine's.
    InputDetail::GitRun git;
};

// The page on which the person decides one open input, in its own window
// or in a peek over the workspace. It loads the input once; what it loaded
// stays while it lives, and a host that wants it fresh makes a new view. A
// load that fails shows its sentence in place of the page.
class InputPopout final : public QWidget {
    Q_OBJECT
public:
    InputPopout(AppModel &model, std::shared_ptr<ProjectStore> store, QUuid inputID, bool windowed,
                std::function<void()> close, DecisionServices services, QWidget *parent = nullptr);

    // The view of a detail loaded already: it reads nothing, for pictures
    // of the page.
    InputPopout(AppModel &model, std::shared_ptr<ProjectStore> store, QUuid inputID, bool windowed,
                std::function<void()> close, DecisionServices services, InputDetail loaded,
                QWidget *parent = nullptr);

    const QUuid &inputID() const { return m_inputID; }
    bool windowed() const { return m_windowed; }
    const std::optional<InputDetail> &detail() const { return m_detail; }
    const std::optional<std::string> &error() const { return m_error; }
    // None until the input has loaded.
    DecisionVerdictBar *verdictBar() const { return m_bar; }

Q_SIGNALS:
    void loaded();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static QCoro::Task<void> loadTask(QPointer<InputPopout> view, QUuid inputID, std::shared_ptr<ProjectStore> store,
                                      Date now, InputDetail::GitRun git);
    void begin();
    void show(std::optional<InputDetail> detail, std::optional<std::string> error);
    QWidget *makeHead();
    void fillKind();
    void openOwnWindow();
    void close();

    QPointer<AppModel> m_model;
    std::shared_ptr<ProjectStore> m_store;
    QUuid m_inputID;
    bool m_windowed;
    std::function<void()> m_close;
    DecisionServices m_services;
    std::optional<InputDetail> m_detail;
    std::optional<std::string> m_error;
    QVBoxLayout *m_column;
    QHBoxLayout *m_kind = nullptr;
    WindowTrail *m_trail = nullptr;
    QWidget *m_body = nullptr;
    DecisionVerdictBar *m_bar = nullptr;
};

} // namespace quorl
