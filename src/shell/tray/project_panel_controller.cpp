#include "shell/tray/project_panel_controller.h"

#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "platform/desktop/x11_workspaces.h"
#include "shell/tray/project_panel_model.h"
#include "shell/tray/project_panel_view.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <map>

namespace quorl {

QStringList projectPanelDisplayNames(const QStringList &screenNames)
{
    QStringList names;
    std::map<QString, int> seen;
    for (const QString &name : screenNames) {
        const int count = ++seen[name];
        names.push_back(count == 1 ? name : name + QLatin1Char(' ') + QString::number(count));
    }
    return names;
}

QScreen *projectPanelScreen(const std::optional<std::string> &name)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return nullptr;
    if (name) {
        QStringList plain;
        for (const QScreen *screen : screens)
            plain.push_back(screen->name());
        const qsizetype index = projectPanelDisplayNames(plain).indexOf(QString::fromStdString(*name));
        if (index >= 0)
            return screens.at(index);
    }
    return screens.front();
}

ProjectPanelController::ProjectPanelController(AppModel &root, QObject *parent)
    : QObject(parent), m_root(root), m_model(std::make_unique<ProjectPanelModel>(root))
{
    // Settings are announced before they change: read them once they have.
    connect(&root.shared(), &ObservableModel::willChange, this, &ProjectPanelController::settingsChanged,
            Qt::QueuedConnection);
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (application) {
        connect(application, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
            watchScreen(screen);
            if (m_panel)
                place(m_panel->size());
        });
        connect(application, &QGuiApplication::screenRemoved, this, [this] {
            if (m_panel)
                place(m_panel->size());
        });
        for (QScreen *screen : QGuiApplication::screens())
            watchScreen(screen);
    }
    settingsChanged();
}

ProjectPanelController::~ProjectPanelController()
{
    delete m_panel.data();
    m_model->stop();
}

ProjectPanelView *ProjectPanelController::panel() const
{
    return m_panel;
}

void ProjectPanelController::watchScreen(QScreen *screen)
{
    connect(screen, &QScreen::availableGeometryChanged, this, [this] {
        if (m_panel)
            place(m_panel->size());
    });
}

void ProjectPanelController::settingsChanged()
{
    const AppSettings &settings = m_root.shared().settings();
    Triple triple{settings.showProjectPanel, settings.projectPanelPosition, settings.projectPanelDisplay};
    if (m_applied == triple)
        return;
    m_applied = triple;
    apply(std::get<0>(triple), std::get<1>(triple), std::get<2>(triple));
}

void ProjectPanelController::apply(bool show, ProjectPanelPosition position, std::optional<std::string> display)
{
    m_position = position;
    m_display = std::move(display);
    if (!show) {
        if (m_panel)
            m_panel->hide();
        m_model->stop();
        return;
    }
    m_model->start();
    if (!m_panel)
        make();
    place(m_panel->size());
    m_panel->show();
    if (QWindow *window = m_panel->windowHandle())
        keepOnEveryWorkspace(*window);
}

void ProjectPanelController::make()
{
    QPointer<ProjectPanelController> self(this);
    m_panel = new ProjectPanelView(*m_model, [self](QSize size) {
        if (!self || !self->m_panel)
            return;
        const QSize now = self->m_panel->size();
        if (std::abs(now.width() - size.width()) > 0.5 || std::abs(now.height() - size.height()) > 0.5)
            self->place(size);
    });
    m_panel->setWindowTitle(QStringLiteral("Projects"));
    // A panel over every window that never takes the focus from the
    // application the person works in.
    m_panel->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                            | Qt::WindowDoesNotAcceptFocus);
    m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
    m_panel->setFocusPolicy(Qt::NoFocus);
    m_panel->resize(m_panel->sizeHint());
    // The native window exists before it is first mapped, so a window
    // manager finds it marked for every workspace from the start.
    m_panel->winId();
    if (QWindow *window = m_panel->windowHandle())
        keepOnEveryWorkspace(*window);
}

void ProjectPanelController::place(QSize size)
{
    if (!m_panel)
        return;
    QScreen *screen = projectPanelScreen(m_display);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRectF area = screen ? QRectF(screen->availableGeometry()) : QRectF(0, 0, 1440, 900);
    const QRectF frame = projectPanelFrame(m_position, QSizeF(size), area, margin);
    m_panel->setGeometry(frame.toRect());
}

} // namespace quorl
