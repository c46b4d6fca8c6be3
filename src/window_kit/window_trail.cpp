#include "window_kit/window_trail.h"

#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/views/transcript/after_change.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/layout/heads.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/focus_ring.h"
#include "widgets/text/measured_part.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <functional>

namespace quorl {

namespace {

constexpr double trailFontSize = 15.6;
constexpr int crumbSpacing = 7;

// One piece of the trail's text: a crumb when it has an action (underlined
// while the pointer is over it), else plain text. The item's text alone may
// shrink, cut at its end.
class TrailPiece final : public QWidget {
public:
    TrailPiece(
        QString text, ThemeColour colour, QFont font, std::function<void()> action, bool shrinks, QWidget *parent)
        : QWidget(parent), m_text(measuredPart(text)), m_colour(colour), m_action(std::move(action)), m_shrinks(shrinks)
    {
        setFont(font);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(shrinks ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Fixed);
        if (m_action) {
            // A link of the head: Tab reaches it, Return or Space follows it,
            // and a screen reader names it by its text.
            announceAsLink(*this, m_text, [this] { m_action(); });
            setCursor(Qt::PointingHandCursor);
        }
    }

    void setOpacity(double opacity) { m_opacity = opacity; }
    const QString &text() const { return m_text; }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        const int room = 2 * clearance();
        return {int(std::ceil(metrics.horizontalAdvance(m_text))) + 1 + room, int(std::ceil(metrics.height())) + room};
    }
    QSize minimumSizeHint() const override { return m_shrinks ? QSize(0, sizeHint().height()) : sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor colour = m_colour.in(palette());
        colour.setAlphaF(colour.alphaF() * m_opacity);
        painter.setPen(colour);
        QFont shown = font();
        shown.setUnderline(m_action && underMouse());
        painter.setFont(shown);
        const QRect text = rect().adjusted(clearance(), 0, -clearance(), 0);
        const QString elided = QFontMetrics(shown).elidedText(m_text, Qt::ElideRight, text.width());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, elided);
    }
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
            update();
        return QWidget::event(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (m_action && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_action();
    }

private:
    // A link keeps the focus ring's room around its text; plain text needs none.
    int clearance() const { return m_action ? FocusRing::clearance : 0; }

    QString m_text;
    ThemeColour m_colour;
    std::function<void()> m_action;
    bool m_shrinks;
    double m_opacity = 1;
};

} // namespace

WindowTrail::WindowTrail(AppModel &model, WindowPlace place, std::optional<ProjectPalette> palette, QWidget *parent)
    : QWidget(parent), m_model(&model), m_place(std::move(place)), m_palette(std::move(palette))
{
    setObjectName(QStringLiteral("windowTrail"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(crumbSpacing);
    rebuild();
    refreshAfterChanges(model, *this, [this] { rebuild(); });
}

std::string WindowTrail::title(const std::string &project, const WindowPlace &place)
{
    return place.title(project);
}

void WindowTrail::setPlace(WindowPlace place)
{
    if (place == m_place)
        return;
    m_place = std::move(place);
    rebuild();
}

void WindowTrail::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_model)
        window()->setWindowTitle(QString::fromStdString(title(m_model->projectName(), m_place)));
}

void WindowTrail::rebuild()
{
    // Drawn anew with every change of the session: a crumb that had the
    // focus hands it to the crumb in its place.
    redrawKeepingFocus(*this, [this] { rebuildCrumbs(); });
}

void WindowTrail::rebuildCrumbs()
{
    auto *row = static_cast<QHBoxLayout *>(layout());
    emptyLayout(*row);
    if (!m_model)
        return;
    const QFont medium = QuorlTheme::font(trailFontSize, QFont::Medium);
    const ProjectPalette colours = m_palette.value_or(m_model->projectPalette());
    // A trail in the project's current colours stands on a head in them: the
    // head changes with it, or a recoloured project leaves its text on the
    // old colour.
    if (!m_palette) {
        for (QWidget *above = parentWidget(); above; above = above->parentWidget()) {
            if (auto *head = qobject_cast<LifecycleParts::HeadFrame *>(above)) {
                head->takeProjectColours(colours);
                break;
            }
        }
    }
    const ThemeColour muted = ThemeColour::fixed(colours.muted);
    const ThemeColour ink = ThemeColour::fixed(colours.foreground);
    const auto separator = [&] {
        auto *bar = new TrailPiece(QStringLiteral("|"), muted, medium, {}, false, this);
        bar->setOpacity(0.6);
        row->addWidget(bar);
    };
    auto *project = new TrailPiece(
        QString::fromStdString(m_model->projectName()), muted, medium, [this] { showSection(std::nullopt); }, false,
        this);
    project->setObjectName(QStringLiteral("projectCrumb"));
    project->setToolTip(QStringLiteral("Show the project's window"));
    row->addWidget(project);
    separator();
    const QString label = QString::fromStdString(m_place.label);
    std::function<void()> sectionAction;
    if (const auto section = m_place.section)
        sectionAction = [this, section] { showSection(section); };
    auto *place = new TrailPiece(label, muted, medium, sectionAction, false, this);
    place->setObjectName(QStringLiteral("placeCrumb"));
    if (m_place.section)
        place->setToolTip(QStringLiteral("Show ") + label);
    row->addWidget(place);
    if (m_place.item) {
        separator();
        const QString item = QString::fromStdString(*m_place.item);
        auto *shown = new TrailPiece(item, ink, QuorlTheme::font(trailFontSize, QFont::DemiBold), {}, true, this);
        shown->setObjectName(QStringLiteral("itemText"));
        shown->setToolTip(item);
        row->addWidget(shown, 1);
    } else {
        row->addStretch(1);
    }
    // Made anew, the links would go to the end of the window's Tab order;
    // they take the trail's own place in it. Qt moves only controls that
    // take the focus, so the trail takes it while its links are put after
    // it, and never holds it.
    setFocusPolicy(Qt::TabFocus);
    QWidget *previous = this;
    for (QWidget *link : {static_cast<QWidget *>(project), static_cast<QWidget *>(place)})
        if (link->focusPolicy() & Qt::TabFocus) {
            QWidget::setTabOrder(previous, link);
            previous = link;
        }
    setFocusPolicy(Qt::NoFocus);
    if (isVisible())
        window()->setWindowTitle(QString::fromStdString(title(m_model->projectName(), m_place)));
}

void WindowTrail::showSection(std::optional<WorkspaceSection> section)
{
    if (!m_model)
        return;
    // Navigation first, so the workspace window shows the section when it
    // comes forward.
    if (section)
        m_model->navigate(*section);
    const auto &project = m_model->project();
    if (!project)
        return;
    if (const auto &open = m_model->shared().openProjectWindow)
        open(project->lexically_normal(), std::nullopt);
}

} // namespace quorl
