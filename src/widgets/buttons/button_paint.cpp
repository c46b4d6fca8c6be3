#include "widgets/buttons/button_paint.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionButton>

#include <cmath>

namespace quorl {

namespace {

constexpr double iconGap = 6;

// The icon's shape in one colour, as the symbols are drawn.
QPixmap tinted(const QIcon &icon, QSize size, const QColor &colour, double ratio)
{
    QPixmap pixmap = icon.pixmap(size, ratio);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    return pixmap;
}

// The label as a button shows it: "&&" reads "&", and a lone "&" marks the
// letter of a shortcut, which is not drawn.
QString buttonLabelShown(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

} // namespace

ButtonPaintStyle::ButtonPaintStyle(bool fadesWhenDisabled) : m_fadesWhenDisabled(fadesWhenDisabled) {}

void ButtonPaintStyle::apply(QAbstractButton &button)
{
    setParent(&button);
    button.setStyle(this);
    button.setAttribute(Qt::WA_Hover);
    button.setFont(paint(button.palette(), {false, false}).font);
    button.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button.updateGeometry();
}

void ButtonPaintStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (element != CE_PushButton || !button) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const bool enabled = option->state & State_Enabled;
    const ButtonPaint look =
        paint(option->palette, {bool(option->state & (State_Sunken | State_On)) && enabled,
                                bool(option->state & State_MouseOver) && enabled});
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!enabled && m_fadesWhenDisabled)
        painter->setOpacity(0.5);
    const QRectF bounds(option->rect);
    painter->setPen(Qt::NoPen);
    painter->setBrush(look.fill);
    painter->drawRoundedRect(bounds, look.radius, look.radius);
    if (look.outline.alpha() > 0) {
        painter->setPen(QPen(look.outline, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), look.radius - 0.5, look.radius - 0.5);
    }
    const QFontMetricsF metrics(look.font);
    const QString label = buttonLabelShown(button->text);
    const double textWidth = label.isEmpty() ? 0 : metrics.horizontalAdvance(label);
    const bool hasIcon = !button->icon.isNull();
    const double iconWidth = hasIcon ? button->iconSize.width() + (textWidth > 0 ? iconGap : 0) : 0;
    double x = bounds.center().x() - (iconWidth + textWidth) / 2;
    if (hasIcon) {
        const QPixmap icon = tinted(button->icon, button->iconSize, look.label, painter->device()->devicePixelRatioF());
        painter->drawPixmap(QPointF(x, bounds.center().y() - button->iconSize.height() / 2.0), icon);
        x += iconWidth;
    }
    if (textWidth > 0) {
        painter->setPen(look.label);
        painter->setFont(look.font);
        painter->drawText(QRectF(x, bounds.top(), textWidth + 1, bounds.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
    }
    painter->restore();
}

QSize ButtonPaintStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                         const QWidget *widget) const
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (type != CT_PushButton || !button)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    const ButtonPaint look = paint(option->palette, {false, false});
    if (look.square) {
        const int side = int(std::round(*look.square));
        return {side, side};
    }
    const QFontMetricsF metrics(look.font);
    const QString label = buttonLabelShown(button->text);
    double width = label.isEmpty() ? 0 : metrics.horizontalAdvance(label);
    if (!button->icon.isNull())
        width += button->iconSize.width() + (width > 0 ? iconGap : 0);
    const double height = look.height.value_or(metrics.height() + look.paddingY * 2);
    return {int(std::ceil(width + look.paddingX * 2)), int(std::round(height))};
}

} // namespace quorl
