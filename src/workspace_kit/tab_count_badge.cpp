#include "workspace_kit/tab_count_badge.h"

#include "platform/theme/contrast.h"
#include "widgets/style/lifecycle_style.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

constexpr double badgeSide = 14;
constexpr double badgeRoom = 3;
constexpr QRgb warmGrey = 0xffa29c8f;

QFont badgeFont()
{
    return QuorlTheme::font(9, QFont::Medium);
}

} // namespace

std::optional<TabCountShown> tabCountShown(const std::optional<TabCount> &count, bool greyOnly)
{
    if (!count)
        return std::nullopt;
    if (count->live >= 1 && !greyOnly)
        return TabCountShown{count->live, true};
    if (count->total && *count->total >= 1)
        return TabCountShown{*count->total, false};
    return std::nullopt;
}

QString tabCountText(long long number)
{
    return QLocale().toString(number);
}

QSizeF tabCountBadgeSize(const TabCountShown &shown)
{
    const double text = QFontMetricsF(badgeFont()).horizontalAdvance(tabCountText(shown.number));
    return {std::max(badgeSide, std::ceil(text) + badgeRoom * 2), badgeSide};
}

QColor tabCountBadgeFill(const TabCountShown &shown)
{
    // The amber and the grey are fill colours too light for the white
    // figures: under them they take a deeper form of their hue.
    return fillUnder(shown.live ? LifecycleStyle::amber.in(ColourScheme::light) : QColor::fromRgba(warmGrey),
                     Qt::white, 4.5);
}

void paintTabCountBadge(QPainter &painter, const QPointF &topLeft, const TabCountShown &shown)
{
    const QRectF capsule(topLeft, tabCountBadgeSize(shown));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tabCountBadgeFill(shown));
    painter.drawRoundedRect(capsule, badgeSide / 2, badgeSide / 2);
    painter.setPen(Qt::white);
    painter.setFont(badgeFont());
    painter.drawText(capsule, Qt::AlignCenter | Qt::TextSingleLine, tabCountText(shown.number));
    painter.restore();
}

TabCountBadge::TabCountBadge(std::optional<TabCount> count, bool greyOnly, QWidget *parent)
    : QWidget(parent), m_shown(tabCountShown(count, greyOnly))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setVisible(m_shown.has_value());
}

QSize TabCountBadge::sizeHint() const
{
    if (!m_shown)
        return {0, 0};
    return tabCountBadgeSize(*m_shown).toSize();
}

void TabCountBadge::paintEvent(QPaintEvent *)
{
    if (!m_shown)
        return;
    QPainter painter(this);
    paintTabCountBadge(painter, QPointF(0, 0), *m_shown);
}

} // namespace quorl
