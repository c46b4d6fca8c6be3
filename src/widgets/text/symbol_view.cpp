#include "widgets/text/symbol_view.h"

#include "platform/theme/symbols.h"

#include <QPainter>

#include <cmath>

namespace quorl {

SymbolView::SymbolView(QString name, double size, ThemeColour colour, QWidget *parent)
    : QWidget(parent), m_name(std::move(name)), m_size(size), m_colour(colour)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setColour(ThemeColour colour)
{
    m_colour = colour;
    update();
}

void SymbolView::setTurn(double degrees)
{
    m_turn = degrees;
    update();
}

QSize SymbolView::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int side = int(std::ceil(m_size));
    return {side + margins.left() + margins.right(), side + margins.top() + margins.bottom()};
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = contentsRect();
    painter.translate(area.center());
    painter.rotate(m_turn);
    painter.drawImage(QRectF(-m_size / 2, -m_size / 2, m_size, m_size),
                      drawSymbol(m_name, m_size, m_colour.in(palette()), devicePixelRatioF()));
}

} // namespace quorl
