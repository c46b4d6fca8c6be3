#pragma once

#include "widgets/text/themed_label.h"

#include <utility>
#include <vector>

namespace quorl {

// A card's wrapped words (its title, an epic's plan note): a themed label
// that keeps the height it measured for each width it was asked. A board
// column's scroll area asks its items' heights at a dozen widths in a row
// whenever it lays out (narrowing a pixel at a time to make room for its
// scroll bar), more widths than the layouts' own caches keep, and a
// wrapped label lays its whole text out anew for every ask. A card's text
// never changes (a changed epic gets a new card); a new font or style
// measures again.
class CardText final : public ThemedLabel {
    Q_OBJECT
public:
    CardText(const QString &text, ThemeColour colour, const QFont &font, QWidget *parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    // Width and height, the newest last.
    mutable std::vector<std::pair<int, int>> m_heights;
};

} // namespace quorl
