#include "lifecycle/views/symbol_view.h"

#include "platform/symbols.h"

#include <QPainter>

#include <cmath>

namespace quorl {

SymbolView::SymbolView(QString name, double size, ThemeColour colour, QWidget *parent)
    : QWidget(parent), m_name(std::move(name)), m_size(size), m_colour(colour)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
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
    const QRect area = contentsRect();
    painter.drawImage(QRectF(area.left(), area.top(), m_size, m_size),
                      drawSymbol(m_name, m_size, m_colour.in(palette()), devicePixelRatioF()));
}

} // namespace quorl
