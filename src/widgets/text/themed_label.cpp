#include "widgets/text/themed_label.h"

#include <QEvent>

namespace quorl {

void resolveThemedText(QWidget &widget, ThemeColour colour, std::initializer_list<QPalette::ColorRole> roles)
{
    const QColor resolved = colour.in(widget.palette());
    if (widget.palette().color(*roles.begin()) == resolved)
        return;
    QPalette own;
    for (const QPalette::ColorRole role : roles)
        own.setColor(role, resolved);
    widget.setPalette(own);
}

ThemedLabel::ThemedLabel(const QString &text, ThemeColour colour, const QFont &font, QWidget *parent)
    : QLabel(parent), m_colour(colour)
{
    // Plain before it holds any text, which Qt would otherwise read as
    // markup first where it looks so.
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    resolve();
}

void ThemedLabel::setColour(ThemeColour colour)
{
    m_colour = colour;
    resolve();
}

void ThemedLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        resolve();
    QLabel::changeEvent(event);
}

void ThemedLabel::resolve()
{
    resolveThemedText(*this, m_colour, {QPalette::WindowText, QPalette::Text});
}

} // namespace quorl
