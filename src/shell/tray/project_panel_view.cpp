#include "shell/tray/project_panel_view.h"

#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "shell/launcher/recent_projects_view.h"
#include "shell/tray/project_panel_model.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/peeks/window_shape.h"
#include "widgets/style/assistive_names.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorl {
namespace {

constexpr int panelInset = 5;
constexpr int panelSpacing = 2;
constexpr double panelRadius = 9;
constexpr int rowInsetX = 7;
constexpr int rowInsetY = 3;
constexpr int rowSpacing = 6;
constexpr double rowRadius = 6;
constexpr int swatchSide = 9;
constexpr int panelMarkSide = 12;
constexpr double handSize = 10;

constexpr ThemeColour panelOrange = QuorlTheme::adaptive("#ff9500", "#ff9f0a");

QFont panelNameFont() { return QuorlTheme::font(12, QFont::Medium); }
QFont panelEmptyFont() { return QuorlTheme::font(11); }

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

// The mini indeterminate indicator: eight ticks, the brightest turning.
class PanelSpinner final : public QWidget {
public:
    explicit PanelSpinner(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(panelMarkSide, panelMarkSide);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_turn.setInterval(100);
        connect(&m_turn, &QTimer::timeout, this, [this] {
            m_step = (m_step + 1) % 8;
            update();
        });
    }

protected:
    void showEvent(QShowEvent *) override { m_turn.start(); }
    void hideEvent(QHideEvent *) override { m_turn.stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width() / 2.0, height() / 2.0);
        const QColor ink = QuorlTheme::muted.in(palette());
        for (int tick = 0; tick < 8; ++tick) {
            const int age = (m_step - tick + 8) % 8;
            QPen pen(withAlpha(ink, 1.0 - age * 0.11), 1.4, Qt::SolidLine, Qt::RoundCap);
            painter.setPen(pen);
            painter.drawLine(QPointF(0, -2.6), QPointF(0, -5.2));
            painter.rotate(45);
        }
    }

private:
    QTimer m_turn;
    int m_step = 0;
};

} // namespace

ProjectPanelRowButton::ProjectPanelRowButton(const ProjectPanelState::Row &row, QWidget *parent)
    : QAbstractButton(parent), m_row(row)
{
    setObjectName(QStringLiteral("projectPanelRow"));
    const QString name = QString::fromStdString(row.name);
    setText(name);
    setToolTip(QStringLiteral("Show ") + name);
    setAssistiveName(*this, name + (row.waiting ? QStringLiteral(", needs you") : QString())
                      + (row.working ? QStringLiteral(", working") : QString()));
    setProperty("path", QString::fromStdString(row.path));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *swatch = new ProjectSwatch(row.colorHex, this);
    swatch->setAttribute(Qt::WA_TransparentForMouseEvents);
    swatch->setFixedSize(swatchSide, swatchSide);
    swatch->move(rowInsetX, (sizeHint().height() - swatchSide) / 2);
    if (row.working) {
        auto *spinner = new PanelSpinner(this);
        spinner->setObjectName(QStringLiteral("projectPanelSpinner"));
    }
}

QSize ProjectPanelRowButton::sizeHint() const
{
    const double line = std::max<double>(QFontMetricsF(panelNameFont()).height(), panelMarkSide);
    return {ProjectPanelView::panelWidth - 2 * panelInset, int(std::ceil(line)) + 2 * rowInsetY};
}

void ProjectPanelRowButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor orange = panelOrange.in(palette());
    if (m_row.waiting) {
        QPainterPath ground;
        ground.addRoundedRect(QRectF(rect()), rowRadius, rowRadius);
        painter.fillPath(ground, withAlpha(orange, 0.14));
    }
    // The hand keeps its place when hidden, so names line up.
    const int markRight = width() - rowInsetX;
    const int spinnerLeft = markRight - panelMarkSide;
    const int handLeft = spinnerLeft - rowSpacing - panelMarkSide;
    if (auto *spinner = findChild<QWidget *>(QStringLiteral("projectPanelSpinner")))
        spinner->move(spinnerLeft, (height() - panelMarkSide) / 2);
    if (m_row.waiting) {
        const QImage hand = drawSymbol(QStringLiteral("hand.raised.fill"), handSize, orange, devicePixelRatioF());
        painter.drawImage(QRectF(handLeft + (panelMarkSide - handSize) / 2, (height() - handSize) / 2, handSize, handSize),
                          hand);
    }
    const int nameLeft = rowInsetX + swatchSide + rowSpacing;
    const QRectF nameBox(nameLeft, 0, std::max(0, handLeft - rowSpacing - nameLeft), height());
    painter.setFont(panelNameFont());
    const bool active = m_row.waiting || m_row.working;
    painter.setPen(active ? QuorlTheme::ink.in(palette()) : QuorlTheme::muted.in(palette()));
    const QString shown = QFontMetricsF(painter.font()).elidedText(text(), Qt::ElideRight, nameBox.width());
    painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

ProjectPanelView::ProjectPanelView(ProjectPanelModel &model, std::function<void(QSize)> onSize, QWidget *parent)
    : QWidget(parent), m_model(&model), m_onSize(std::move(onSize))
{
    setObjectName(QStringLiteral("projectPanel"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(panelInset, panelInset, panelInset, panelInset);
    m_column->setSpacing(panelSpacing);
    // The panel's frame changes only where it is placed, so a new size is
    // placed at its corner instead of growing from the old top-left.
    m_column->setSizeConstraint(QLayout::SetNoConstraint);
    // The change is announced before it is made: draw once it is in.
    connect(&model, &ObservableModel::willChange, this, &ProjectPanelView::rebuild, Qt::QueuedConnection);
    rebuild();
}

bool ProjectPanelView::anyWaiting() const
{
    return std::any_of(m_shown.rows.begin(), m_shown.rows.end(), [](const auto &row) { return row.waiting; });
}

void ProjectPanelView::rebuild()
{
    if (!m_model)
        return;
    m_shown = m_model->state();
    emptyLayout(*m_column);
    if (m_shown.rows.empty()) {
        auto *empty = new QLabel(QStringLiteral("No project open"), this);
        empty->setObjectName(QStringLiteral("projectPanelEmpty"));
        empty->setFont(panelEmptyFont());
        empty->setContentsMargins(rowInsetX, rowInsetY, rowInsetX, rowInsetY);
        QPalette colours = empty->palette();
        colours.setColor(QPalette::WindowText, QuorlTheme::muted.in(palette()));
        empty->setPalette(colours);
        m_column->addWidget(empty);
        // Shown now rather than when the event loop comes round, so the
        // size reported below counts it.
        empty->show();
    }
    QPointer<ProjectPanelModel> model = m_model;
    for (const ProjectPanelState::Row &row : m_shown.rows) {
        auto *button = new ProjectPanelRowButton(row, this);
        connect(button, &QAbstractButton::clicked, this, [model, row] {
            if (model)
                model->open(row);
        });
        m_column->addWidget(button);
        button->show();
    }
    m_column->activate();
    update();
    report();
}

QSize ProjectPanelView::sizeHint() const
{
    return {panelWidth, m_column->sizeHint().height()};
}

void ProjectPanelView::report()
{
    const QSize wanted = sizeHint();
    if (wanted == m_reported || !m_onSize)
        return;
    m_reported = wanted;
    m_onSize(wanted);
}

bool ProjectPanelView::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        report();
    return handled;
}

void ProjectPanelView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_reported = {};
    report();
}

QPainterPath ProjectPanelView::outline() const
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), panelRadius, panelRadius);
    return shape;
}

void ProjectPanelView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    clipWindowToShape(*this, outline());
}

void ProjectPanelView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor edge = anyWaiting() ? withAlpha(panelOrange.in(palette()), 0.6)
                                     : withAlpha(QuorlTheme::ink.in(palette()), 0.12);
    paintWindowShape(painter, outline(), withAlpha(QuorlTheme::card.in(palette()), 0.96), edge);
}

} // namespace quorl
