#include "conversations/views/conversation_day_row.h"

#include "conversations/conversation_time.h"
#include "conversations/lifecycle/lifecycle_rows.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace quorl {

namespace {

QFont dayClockFont()
{
    return QuorlTheme::font(9.5);
}

} // namespace

ConversationDayRow::ConversationDayRow(ConversationLifecycle::Day day, QTimeZone zone, QWidget *parent)
    : QWidget(parent), m_day(std::move(day)), m_zone(std::move(zone))
{
    setObjectName(QStringLiteral("dayRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    setAssistiveName(*this, QStringLiteral("Last 24 hours: %1 stretches").arg(qlonglong(m_day.spans.size())));
}

QSize ConversationDayRow::sizeHint() const
{
    return {240, QFontMetrics(dayClockFont()).height() + 3 + barHeight};
}

QSize ConversationDayRow::minimumSizeHint() const
{
    return {120, sizeHint().height()};
}

QRectF ConversationDayRow::bar() const
{
    return QRectF(0, height() - barHeight, width(), barHeight);
}

std::vector<QRectF> ConversationDayRow::spanRects(double width) const
{
    std::vector<QRectF> rects;
    for (const ConversationLifecycle::Span &span : m_day.spans)
        rects.emplace_back(width * span.start, 0, std::max(width * span.width, 1.0), barHeight);
    return rects;
}

void ConversationDayRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = dayClockFont();
    painter.setFont(font);
    painter.setPen(LifecycleStyle::mutedForeground.in(palette()));
    const int lineHeight = QFontMetrics(font).height();
    const QRect line(0, 0, width(), lineHeight);
    const Date middle = m_day.from + (m_day.to - m_day.from) / 2;
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(ConversationTime::clock(m_day.from, m_zone)));
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, QString::fromStdString(ConversationTime::clock(middle, m_zone)));
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(ConversationTime::clock(m_day.to, m_zone)));

    const QRectF track = bar();
    QPainterPath clip;
    clip.addRoundedRect(track, 3, 3);
    painter.setClipPath(clip);
    painter.fillPath(clip, LifecycleStyle::muted.in(palette()));
    const auto rects = spanRects(track.width());
    for (std::size_t index = 0; index < rects.size(); ++index)
        painter.fillRect(rects[index].translated(track.topLeft()), stretchFill(m_day.spans[index].kind).in(palette()));
}

bool ConversationDayRow::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const QPoint at = static_cast<QHelpEvent *>(event)->pos();
    const QRectF track = bar();
    const auto rects = spanRects(track.width());
    // The last span drawn lies on top.
    for (std::size_t index = rects.size(); index-- > 0;)
        if (rects[index].translated(track.topLeft()).contains(at)) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
                               QString::fromStdString(m_day.spans[index].help), this);
            return true;
        }
    QToolTip::hideText();
    event->ignore();
    return true;
}

} // namespace quorl
