#include "governance/views/treemap_hover_card.h"

#include "core/text/visible_path.h"
#include "governance/views/coverage_tones.h"
#include "widgets/style/lifecycle_style.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quorl {

namespace {
constexpr double hoverCardInsetX = 8;
constexpr double hoverCardInsetY = 5;
constexpr double hoverCardDot = 7;
constexpr double hoverCardSpacing = 2;
constexpr double hoverCardRowSpacing = 6;

QFont hoverCardPathFont()
{
    return QuorlTheme::font(11, QFont::Medium, true);
}
QFont hoverCardCountsFont()
{
    return QuorlTheme::font(10.5);
}
} // namespace

TreemapHoverCard::TreemapHoverCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("treemapHoverCard"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, int(0.18 * 255)));
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 2);
    setGraphicsEffect(shadow);
}

QString TreemapHoverCard::path(const TreemapCell &cell)
{
    return QString::fromStdString(cell.path) + (cell.isDirectory ? QStringLiteral("/") : QString());
}

QString TreemapHoverCard::counts(const TreemapCell &cell)
{
    return cell.isDirectory ? QStringLiteral("%1 files \u00b7 %2 lines").arg(cell.files).arg(cell.lines)
                            : QStringLiteral("%1 lines \u00b7 %2")
                                  .arg(cell.lines)
                                  .arg(QString::fromUtf8(coverageStatusLabel(cell.status).data(),
                                                         qsizetype(coverageStatusLabel(cell.status).size())));
}

void TreemapHoverCard::describe(const TreemapCell &cell)
{
    m_path = visiblePath(path(cell));
    m_counts = counts(cell);
    m_status = cell.status;
    resize(sizeHint());
    update();
}

QPointF TreemapHoverCard::origin(QPointF pointer, QSizeF view)
{
    double x = pointer.x() + 14;
    if (x + assumedSize.width() > view.width())
        x = std::max(pointer.x() - 14 - assumedSize.width(), 0.0);
    double y = pointer.y() + 18;
    if (y + assumedSize.height() > view.height())
        y = std::max(pointer.y() - 18 - assumedSize.height(), 0.0);
    return {x, y};
}

QSize TreemapHoverCard::sizeHint() const
{
    const QFontMetricsF path(hoverCardPathFont());
    const QFontMetricsF counts(hoverCardCountsFont());
    const double width = std::max(path.horizontalAdvance(m_path),
                                  hoverCardDot + hoverCardRowSpacing + counts.horizontalAdvance(m_counts));
    const double height = path.height() + hoverCardSpacing + std::max(counts.height(), hoverCardDot);
    return QSizeF(width + 2 * hoverCardInsetX, height + 2 * hoverCardInsetY).toSize() + QSize(1, 1);
}

void TreemapHoverCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 6, 6);
    painter.fillPath(shape, LifecycleStyle::card.in(palette()));
    painter.setPen(QPen(LifecycleStyle::border.in(palette()), 1));
    painter.drawPath(shape);

    const QFontMetricsF pathMetrics(hoverCardPathFont());
    const QFontMetricsF countsMetrics(hoverCardCountsFont());
    painter.setFont(hoverCardPathFont());
    painter.setPen(LifecycleStyle::foreground.in(palette()));
    const double pathTop = hoverCardInsetY;
    painter.drawText(QPointF(hoverCardInsetX, pathTop + pathMetrics.ascent()), m_path);

    const double rowTop = pathTop + pathMetrics.height() + hoverCardSpacing;
    const double rowHeight = std::max(countsMetrics.height(), hoverCardDot);
    painter.setPen(Qt::NoPen);
    painter.setBrush(coverageStatusFill(m_status, palette()));
    painter.drawEllipse(QRectF(hoverCardInsetX, rowTop + (rowHeight - hoverCardDot) / 2, hoverCardDot, hoverCardDot));
    painter.setFont(hoverCardCountsFont());
    painter.setPen(LifecycleStyle::mutedForeground.in(palette()));
    painter.drawText(QPointF(hoverCardInsetX + hoverCardDot + hoverCardRowSpacing,
                             rowTop + (rowHeight - countsMetrics.height()) / 2 + countsMetrics.ascent()),
                     m_counts);
}

} // namespace quorl
