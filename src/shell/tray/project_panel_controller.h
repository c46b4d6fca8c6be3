#pragma once

#include "app/project_panel_position.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <tuple>

class QScreen;

namespace quorl {

class AppModel;
class ProjectPanelModel;
class ProjectPanelView;

// The names the settings offer for the attached screens, in the system's
// order: a name met again gets " 2", " 3" and so on.
QStringList projectPanelDisplayNames(const QStringList &screenNames);
// The screen of that name, else the first screen; none without screens.
QScreen *projectPanelScreen(const std::optional<std::string> &name);

// The one floating project panel of the application. It follows the three
// panel settings (shown, position, screen): shows the panel without taking
// focus, places it at its corner or edge of the screen's available area 12
// in from the edges, places it again when its content changes size or the
// screens change, and runs the panel's model exactly while it is shown. On
// Wayland the compositor places it.
class ProjectPanelController final : public QObject {
    Q_OBJECT

public:
    static constexpr int margin = 12;

    explicit ProjectPanelController(AppModel &root, QObject *parent = nullptr);
    ~ProjectPanelController() override;

    ProjectPanelModel &model() const { return *m_model; }
    // Absent until first shown, then kept.
    ProjectPanelView *panel() const;

private:
    using Triple = std::tuple<bool, ProjectPanelPosition, std::optional<std::string>>;

    void settingsChanged();
    void apply(bool show, ProjectPanelPosition position, std::optional<std::string> display);
    void make();
    void place(QSize size);
    void watchScreen(QScreen *screen);

    AppModel &m_root;
    std::unique_ptr<ProjectPanelModel> m_model;
    // Owned here, yet a top-level window all the same, which the program's
    // exit deletes with the others: the pointer learns when it goes.
    QPointer<ProjectPanelView> m_panel;
    std::optional<Triple> m_applied;
    ProjectPanelPosition m_position = ProjectPanelPosition::topRight;
    std::optional<std::string> m_display;
};

} // namespace quorl
