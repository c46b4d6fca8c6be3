#include "lifecycle/views/cards/why_callout.h"

#include "platform/theme/quorl_theme.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quorl {

namespace {

constexpr double whyRadius = 10;
constexpr double whySides = 14.4;
constexpr double whyAbove = 9.6;
constexpr double whyGap = 9.6;

QColor whyFaded(QColor colour, double opacity)
{
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

} // namespace

WhyCallout::WhyCallout(bool holding, const QString &symbol, const QString &text, QWidget *parent)
    : QWidget(parent), m_holding(holding)
{
    setObjectName(QStringLiteral("whyCallout"));
    m_mark = new SymbolView(symbol, 12, holding ? LifecycleStyle::amberLine : LifecycleStyle::mutedForeground, this);
    m_label = new ThemedLabel(text, LifecycleStyle::foreground, QuorlTheme::font(14.4), this);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Placed by hand, so the callout is exactly as tall as its text at the
    // width it is given.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WhyCallout::textWidth(int width) const
{
    return std::max(1, width - 2 * px(whySides) - m_mark->sizeHint().width() - px(whyGap));
}

int WhyCallout::heightForWidth(int width) const
{
    return 2 * px(whyAbove) + std::max(m_label->heightForWidth(textWidth(width)), m_mark->sizeHint().height() + 1);
}

QSize WhyCallout::sizeHint() const
{
    const int width = std::max(this->width(), px(240));
    return {width, heightForWidth(width)};
}

QSize WhyCallout::minimumSizeHint() const
{
    return {px(120), heightForWidth(std::max(this->width(), px(120)))};
}

void WhyCallout::resizeEvent(QResizeEvent *)
{
    const QSize mark = m_mark->sizeHint();
    m_mark->setGeometry(px(whySides), px(whyAbove) + 1, mark.width(), mark.height());
    const int left = px(whySides) + mark.width() + px(whyGap);
    const int text = textWidth(width());
    m_label->setGeometry(left, px(whyAbove), text, m_label->heightForWidth(text));
}

void WhyCallout::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, whyRadius, whyRadius);
    const QPalette &colours = palette();
    painter.fillPath(shape, m_holding ? whyFaded(LifecycleStyle::amber.in(colours), 0.08)
                                      : whyFaded(LifecycleStyle::muted.in(colours), 0.5));
    painter.setPen(QPen(m_holding ? whyFaded(LifecycleStyle::amberLine.in(colours), 0.35)
                                  : LifecycleStyle::border.in(colours),
                        1));
    painter.drawPath(shape);
}

} // namespace quorl
