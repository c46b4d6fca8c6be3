#include "workspace_kit/page_bar_face.h"

#include "platform/theme/symbols.h"
#include "widgets/style/lifecycle_style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorl::PageBar {

namespace {

constexpr double symbolGap = 4.8;
constexpr double chevronGap = 6;
constexpr double chevronSize = 9;

} // namespace

QFont faceFont()
{
    return QuorlTheme::font(12);
}

void paintFace(QPainter &painter, const QRectF &rect, const QPalette &palette, bool on, bool pressed)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(LifecycleStyle::background.in(palette));
    painter.drawRoundedRect(rect, faceRadius, faceRadius);
    const QColor foreground = LifecycleStyle::foreground.in(palette);
    if (on || pressed) {
        painter.setBrush(faded(foreground, on ? 0.09 : 0.05));
        painter.drawRoundedRect(rect, faceRadius, faceRadius);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(LifecycleStyle::border.in(palette), 1));
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), faceRadius - 0.5, faceRadius - 0.5);
    painter.restore();
}

FaceButton::FaceButton(Look look, QWidget *parent) : QAbstractButton(parent), m_look(std::move(look))
{
    setFont(faceFont());
    setText(currentTitle());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
}

double FaceButton::titleWidth() const
{
    const QFontMetricsF metrics(font());
    double width = m_look.title.isEmpty() ? 0 : metrics.horizontalAdvance(m_look.title);
    for (const QString &title : m_look.titles)
        width = std::max(width, metrics.horizontalAdvance(title));
    return width;
}

QSize FaceButton::sizeHint() const
{
    double width = titleWidth();
    if (!m_look.symbol.isEmpty())
        width += m_look.symbolSize + (width > 0 ? symbolGap : 0);
    if (m_look.chevron)
        width += chevronGap + chevronSize;
    return {int(std::ceil(width + faceMargin * 2)), int(faceHeight)};
}

void FaceButton::paintEvent(QPaintEvent *)
{
    // A menu's title is read from the page as it draws, which it does on
    // every change; its text follows, so a screen reader reads what shows.
    if (m_look.shown && text() != currentTitle())
        setText(currentTitle());
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QRectF bounds(rect());
    paintFace(painter, bounds, palette(), isOn(), isDown());

    const QColor foreground = LifecycleStyle::foreground.in(palette());
    const double ratio = devicePixelRatioF();
    double x = faceMargin;
    const double middle = bounds.center().y();
    if (!m_look.symbol.isEmpty()) {
        const QImage image = drawSymbol(m_look.symbol, m_look.symbolSize,
                                        m_look.symbolColour.value_or(foreground), ratio);
        painter.drawImage(QRectF(x, middle - m_look.symbolSize / 2, m_look.symbolSize, m_look.symbolSize), image);
        x += m_look.symbolSize + (m_look.title.isEmpty() && m_look.titles.isEmpty() ? 0 : symbolGap);
    }
    const double titleBox = titleWidth();
    if (titleBox > 0) {
        painter.setFont(font());
        painter.setPen(foreground);
        painter.drawText(QRectF(x, 0, titleBox + 1, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         currentTitle());
        x += titleBox;
    }
    if (m_look.chevron) {
        x += chevronGap;
        const QImage chevron =
            drawSymbol(QStringLiteral("chevron.down"), chevronSize, LifecycleStyle::mutedForeground.in(palette()), ratio);
        painter.drawImage(QRectF(x, middle - chevronSize / 2, chevronSize, chevronSize), chevron);
    }
}

} // namespace quorl::PageBar
