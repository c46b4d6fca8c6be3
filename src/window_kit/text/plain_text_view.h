#pragma once

#include "platform/theme/quorl_theme.h"

#include <QPlainTextEdit>

namespace quorl {

// The plain-text view of the document window and the source editor: plain
// text only, wrapping at the width, and nothing replaced as the person
// types. It knows whether an input method is composing. Tab types a tab
// where the text is edited; Ctrl+Tab and Ctrl+Shift+Tab move the focus on
// and back, as the desktop's editors let it out.
class PlainTextView final : public QPlainTextEdit {
    Q_OBJECT
public:
    PlainTextView(const QFont &font, ThemeColour text, ThemeColour background, QWidget *parent = nullptr);

    // The fixed-width face of the document and log windows.
    static QFont documentFont();

    bool isComposing() const { return m_composing; }
    // The text with its characters as they were set and typed, its lines
    // ended by line feeds. toPlainText gives a no-break space as a space
    // and a line separator as a line end, which a save would carry into
    // the file all through it.
    QString text() const;
    // Replaces the whole text from outside: undo is emptied, and the
    // selection is kept when asked and it still fits, else the caret goes
    // to the smaller of the selection's start and the new end.
    void replaceText(const QString &text, bool keepSelection);
    // As replaceText, and wraps anywhere when the text holds a line longer
    // than longestWordWrappedLine, which word wrapping would take seconds
    // to lay out at every keystroke; at word boundaries otherwise.
    void replaceTextWrappingToSuit(const QString &text, bool keepSelection);
    // Draws the text as if seen through the given opacity over the view's
    // own background (1 is the plain text). A graphics effect would fade
    // the whole view through an off-screen copy, which came out as a light
    // slab over the dark scheme.
    void setTextOpacity(double opacity);

protected:
    void inputMethodEvent(QInputMethodEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void resolve();

    ThemeColour m_text;
    ThemeColour m_background;
    double m_textOpacity = 1.0;
    bool m_composing = false;
    bool m_resolving = false;
};

} // namespace quorl
