#include "conversations/views/composer/conversation_setting_pill.h"

#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "widgets/style/assistive_names.h"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorl {
namespace {

constexpr int pillPadding = 10;
constexpr int pillHeight = 28;
constexpr int pillGap = 5;
constexpr int iconSide = 11;
constexpr int chevronSide = 8;

QFont valueFont()
{
    return QuorlTheme::font(13, QFont::Medium);
}

QFont captionFont()
{
    return QuorlTheme::font(13);
}

// Text is laid out at fractional widths: a width rounded to the nearest
// pixel can fall short of it, and the value would then be elided in a pill
// sized for it.
int textWidth(const QFont &font, const QString &text, const QPaintDevice *device)
{
    return int(std::ceil(QFontMetricsF(font, device).horizontalAdvance(text)));
}

} // namespace

ConversationSettingPill::ConversationSettingPill(std::optional<QString> title, QString value, QString icon,
                                                 bool interactive, QWidget *parent)
    : QAbstractButton(parent), m_title(std::move(title)), m_value(std::move(value)), m_icon(std::move(icon)),
      m_interactive(interactive)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(interactive ? Qt::TabFocus : Qt::NoFocus);
    updateAccessibleName();
}

void ConversationSettingPill::setValue(const QString &value)
{
    if (value == m_value)
        return;
    m_value = value;
    updateAccessibleName();
    // A layout not yet shown keeps its measure until told, and a pill's
    // value often changes before its row first appears.
    if (parentWidget() && parentWidget()->layout())
        parentWidget()->layout()->invalidate();
    updateGeometry();
    update();
}

void ConversationSettingPill::updateAccessibleName()
{
    setAssistiveName(*this, m_title ? *m_title + QStringLiteral(": ") + m_value : m_value);
}

bool ConversationSettingPill::highlighted() const
{
    return m_hovering && m_interactive && isEnabled();
}

void ConversationSettingPill::setMaximumPillWidth(int width)
{
    m_maximumWidth = width;
    updateGeometry();
}

int ConversationSettingPill::chromeWidth() const
{
    int width = pillPadding * 2 + iconSide + pillGap;
    if (m_title)
        width += textWidth(captionFont(), *m_title + QLatin1Char(':'), this) + pillGap;
    if (m_interactive)
        width += pillGap + chevronSide;
    return width;
}

int ConversationSettingPill::valueWidth() const
{
    return std::max(0, width() - chromeWidth());
}

QString ConversationSettingPill::shownValue() const
{
    return QFontMetrics(valueFont(), this).elidedText(m_value, Qt::ElideMiddle, valueWidth());
}

QSize ConversationSettingPill::sizeHint() const
{
    return {std::min(chromeWidth() + textWidth(valueFont(), m_value, this), m_maximumWidth), pillHeight};
}

QSize ConversationSettingPill::minimumSizeHint() const
{
    return sizeHint();
}

void ConversationSettingPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colours = palette();
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(shape, (highlighted() ? QuorlTheme::code : QuorlTheme::card).in(colours));
    painter.setPen(QPen(QuorlTheme::border.in(colours), 1));
    painter.drawPath(shape);

    const QColor muted = QuorlTheme::muted.in(colours);
    int x = pillPadding;
    const int middle = pillHeight / 2;
    painter.drawImage(QPoint(x, middle - iconSide / 2),
                      drawSymbol(m_icon, iconSide, muted, devicePixelRatioF()));
    x += iconSide + pillGap;
    if (m_title) {
        painter.setFont(captionFont());
        painter.setPen(muted);
        const QString caption = *m_title + QLatin1Char(':');
        const int width = textWidth(captionFont(), caption, this);
        painter.drawText(QRect(x, 0, width, pillHeight), Qt::AlignVCenter | Qt::AlignLeft, caption);
        x += width + pillGap;
    }
    painter.setFont(valueFont());
    painter.setPen(QuorlTheme::ink.in(colours));
    painter.drawText(QRect(x, 0, valueWidth(), pillHeight), Qt::AlignVCenter | Qt::AlignLeft, shownValue());
    if (m_interactive)
        painter.drawImage(QPoint(width() - pillPadding - chevronSide, middle - chevronSide / 2),
                          drawSymbol(QStringLiteral("chevron.down"), chevronSide, muted, devicePixelRatioF()));
}

void ConversationSettingPill::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ConversationSettingPill::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace quorl
