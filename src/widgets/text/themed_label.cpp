#include "widgets/text/themed_label.h"

#include <QEvent>

namespace quorl {

ThemedLabel::ThemedLabel(const QString &text, ThemeColour colour, const QFont &font, QWidget *parent)
    : QLabel(text, parent), m_colour(colour)
{
    setFont(font);
    setTextFormat(Qt::PlainText);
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
    // The scheme comes from the window colour, which this never sets, so
    // setting the text colour settles after one more palette change.
    const QColor colour = m_colour.in(palette());
    if (palette().color(QPalette::WindowText) == colour)
        return;
    // Only the text roles are set, so the others still follow the parent.
    QPalette own;
    own.setColor(QPalette::WindowText, colour);
    own.setColor(QPalette::Text, colour);
    setPalette(own);
}

} // namespace quorl
