#pragma once

#include "widgets/text/themed_label.h"

#include <QTextLayout>

#include <memory>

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

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The text laid out wrapped anywhere at `width`, kept until the width,
    // text or font changes.
    const QTextLayout &laidOut(int width) const;

    bool m_anywhere = false;
    mutable std::unique_ptr<QTextLayout> m_layout;
    mutable int m_laidWidth = -1;
};

} // namespace quorl
