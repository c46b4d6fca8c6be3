#pragma once

#include "widgets/text/anywhere_layouts.h"
#include "widgets/text/themed_label.h"

namespace quorl {

// A word-wrapped themed label for text it did not write (a pattern's name
// or description). QLabel can only wrap at words, which costs the square of
// a line's length at every layout, so when the text holds a line longer
// than `longestWordWrappedLine` this label measures and draws it wrapped
// anywhere itself; otherwise it is a plain word-wrapped QLabel. Either way
// the label's text, and so what is copied and read aloud, is the text given.
class LongTextLabel final : public ThemedLabel {
    Q_OBJECT
public:
    LongTextLabel(ThemeColour colour, const QFont &font, QWidget *parent = nullptr);

    void setWrappedText(const QString &text);
    // Whether the text is drawn wrapped anywhere rather than at words.
    bool wrapsAnywhere() const { return m_anywhere; }
    // The text as this label measures and draws it wrapped anywhere, at
    // `width` of its contents: the lines that begin above its maximum height.
    const QTextLayout &laidOut(int width) const;
    // How many times the label has laid its text out wrapped anywhere.
    int layoutsMade() const { return m_layouts.layoutsMade(); }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_anywhere = false;
    mutable AnywhereLayouts m_layouts;
};

} // namespace quorl
