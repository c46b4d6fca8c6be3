#include "lifecycle/views/cards/card_text.h"

#include <QEvent>

#include <algorithm>

namespace quorl {

namespace {

// More than the widths one lay-out of a column asks.
constexpr std::size_t keptHeights = 32;

} // namespace

CardText::CardText(const QString &text, ThemeColour colour, const QFont &font, QWidget *parent)
    : ThemedLabel(text, colour, font, parent)
{
    setWordWrap(true);
}

int CardText::heightForWidth(int width) const
{
    const auto kept = std::find_if(m_heights.begin(), m_heights.end(),
                                   [width](const std::pair<int, int> &each) { return each.first == width; });
    if (kept != m_heights.end())
        return kept->second;
    if (m_heights.size() >= keptHeights)
        m_heights.erase(m_heights.begin());
    const int height = ThemedLabel::heightForWidth(width);
    m_heights.emplace_back(width, height);
    return height;
}

void CardText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_heights.clear();
    ThemedLabel::changeEvent(event);
}

} // namespace quorl
