#include "lifecycle/views/bars/priority_bars.h"

#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"

#include <QPainter>

namespace quorl {

namespace {

constexpr double barWidth = 3;
constexpr double barSpacing = 1.5;
constexpr double barHeights[] = {5, 8, 11};
constexpr int barsWidth = int(barWidth * 3 + barSpacing * 2 + 0.5);

} // namespace

PriorityBars::PriorityBars(ItemPriority priority, QWidget *parent) : QWidget(parent), m_priority(priority)
{
    if (priority == ItemPriority::unsorted) {
        setFixedSize(0, 0);
        return;
    }
    setFixedSize(barsWidth, 11);
    const char *word = priority == ItemPriority::low ? "low" : priority == ItemPriority::normal ? "normal" : "high";
    setAssistiveName(*this, QStringLiteral("Priority ") + QLatin1String(word));
}

QSize PriorityBars::sizeHint() const
{
    return {barsWidth, 11};
}

int PriorityBars::level(ItemPriority priority)
{
    switch (priority) {
    case ItemPriority::unsorted:
        return 0;
    case ItemPriority::low:
        return 1;
    case ItemPriority::normal:
        return 2;
    case ItemPriority::high:
        return 3;
    }
    return 0;
}

QColor PriorityBars::barColour(int bar) const
{
    const int level = PriorityBars::level(m_priority);
    if (bar >= level)
        return faded(LifecycleStyle::mutedForeground.in(palette()), 0.28);
    if (level == 1)
        return LifecycleStyle::blue.in(palette());
    if (level == 2)
        return LifecycleStyle::amber.in(palette());
    return QColor(0xef, 0x44, 0x44);
}

void PriorityBars::paintEvent(QPaintEvent *)
{
    if (m_priority == ItemPriority::unsorted)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int bar = 0; bar < 3; ++bar) {
        const double height = barHeights[bar];
        painter.setBrush(barColour(bar));
        painter.drawRoundedRect(QRectF(bar * (barWidth + barSpacing), 11 - height, barWidth, height), 1, 1);
    }
}

} // namespace quorl
