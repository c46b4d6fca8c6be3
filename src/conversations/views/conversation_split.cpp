#include "conversations/views/conversation_split.h"

#include "platform/theme/quorl_theme.h"
#include "widgets/style/assistive_names.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace quorl {

ConversationSplit::ConversationSplit(QSettings &defaults, QString key, double minimum, QWidget *leading,
                                     QWidget *trailing, QWidget *parent)
    : QWidget(parent), m_defaults(defaults), m_key(std::move(key)), m_minimum(minimum), m_leading(leading),
      m_trailing(trailing)
{
    m_leading->setParent(this);
    m_trailing->setParent(this);
    m_divider = new ConversationSplitDivider(*this);
    m_divider->raise();
}

double ConversationSplit::leadingWidth(double total, double fraction, double minimum)
{
    const double available = std::max(total - lineWidth, 0.0);
    if (2 * minimum > available)
        return available / 2;
    return std::min(std::max(available * fraction, minimum), available - minimum);
}

double ConversationSplit::fraction() const
{
    bool read = false;
    const double stored = m_defaults.value(m_key, 0.5).toDouble(&read);
    return read && std::isfinite(stored) ? stored : 0.5;
}

void ConversationSplit::setFraction(double fraction)
{
    m_defaults.setValue(m_key, fraction);
    m_divider->refreshValue();
    arrange();
}

void ConversationSplit::dragDivider(double translation)
{
    const double total = width();
    if (total <= 0)
        return;
    if (!m_dragStart)
        m_dragStart = fraction();
    const double available = std::max(total - lineWidth, 1.0);
    const double least = m_minimum / available;
    if (least >= 0.5) {
        setFraction(0.5);
        return;
    }
    setFraction(std::clamp(*m_dragStart + translation / available, least, 1 - least));
}

void ConversationSplit::endDrag()
{
    m_dragStart.reset();
}

QSize ConversationSplit::sizeHint() const
{
    const QSize leading = m_leading->sizeHint();
    const QSize trailing = m_trailing->sizeHint();
    return {leading.width() + lineWidth + trailing.width(), std::max(leading.height(), trailing.height())};
}

QSize ConversationSplit::minimumSizeHint() const
{
    return {lineWidth, std::max(m_leading->minimumSizeHint().height(), m_trailing->minimumSizeHint().height())};
}

void ConversationSplit::resizeEvent(QResizeEvent *)
{
    arrange();
}

void ConversationSplit::arrange()
{
    const int total = width();
    const int lead = int(std::lround(leadingWidth(total, fraction(), m_minimum)));
    m_leading->setGeometry(0, 0, lead, height());
    m_trailing->setGeometry(lead + lineWidth, 0, std::max(total - lead - lineWidth, 0), height());
    // The grab zone reaches over both sides, centred on the line.
    m_divider->setGeometry(lead - (grabWidth - lineWidth) / 2, 0, grabWidth, height());
    m_divider->raise();
}

ConversationSplitDivider::ConversationSplitDivider(ConversationSplit &split) : QWidget(&split), m_split(split)
{
    setObjectName(QStringLiteral("divider"));
    setCursor(Qt::SizeHorCursor);
    setToolTip(QStringLiteral("Drag to change the widths; double-click for half each"));
    setAssistiveName(*this, QStringLiteral("Divider"));
    refreshValue();
}

QString ConversationSplitDivider::accessibleValue() const
{
    return QStringLiteral("%1 percent").arg(std::llround(m_split.fraction() * 100));
}

void ConversationSplitDivider::refreshValue()
{
    setAssistiveDescription(*this, accessibleValue());
}

void ConversationSplitDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int line = (ConversationSplit::grabWidth - ConversationSplit::lineWidth) / 2;
    painter.fillRect(QRect(line, 0, ConversationSplit::lineWidth, height()), QuorlTheme::border.in(palette()));
}

void ConversationSplitDivider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressX = event->globalPosition().x();
    m_dragging = false;
}

void ConversationSplitDivider::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressX || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    // Measured in screen coordinates: the divider itself moves under the
    // pointer as the share changes.
    const double translation = event->globalPosition().x() - *m_pressX;
    if (!m_dragging && std::abs(translation) < 1)
        return;
    m_dragging = true;
    m_split.dragDivider(translation);
}

void ConversationSplitDivider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_pressX.reset();
    m_dragging = false;
    m_split.endDrag();
}

void ConversationSplitDivider::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    m_split.setFraction(0.5);
}

} // namespace quorl
