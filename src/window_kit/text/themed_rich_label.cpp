#include "window_kit/text/themed_rich_label.h"

#include "widgets/text/own_markup.h"

#include <QEvent>

namespace quorl {

ThemedRichLabel::ThemedRichLabel(Make make, ThemeColour colour, const QFont &font, QWidget *parent)
    : QLabel(parent), m_make(std::move(make)), m_colour(colour)
{
    setFont(font);
    drawAsOwnMarkup(*this);
    setWordWrap(true);
    resolve();
}

void ThemedRichLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_resolving)
        resolve();
}

void ThemedRichLabel::resolve()
{
    m_resolving = true;
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, m_colour.in(colours));
    colours.setColor(QPalette::Text, m_colour.in(colours));
    setPalette(colours);
    setText(m_make(colours));
    m_resolving = false;
}

} // namespace quorl
