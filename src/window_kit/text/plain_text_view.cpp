#include "window_kit/text/plain_text_view.h"

#include "platform/theme/sizes.h"
#include "widgets/text/long_lines.h"

#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextBlock>

#include <algorithm>

namespace quorl {

PlainTextView::PlainTextView(const QFont &font, ThemeColour text, ThemeColour background, QWidget *parent)
    : QPlainTextEdit(parent), m_text(text), m_background(background)
{
    setFont(font);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setUndoRedoEnabled(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    resolve();
}

QFont PlainTextView::documentFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(fontPointSize(13));
    font.setWeight(QFont::Normal);
    return font;
}

QString PlainTextView::text() const
{
    // The document keeps its blocks apart by paragraph separators, which a
    // line feed set or typed became.
    QString raw = document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, u'\n');
    return raw;
}

void PlainTextView::replaceText(const QString &text, bool keepSelection)
{
    const QTextCursor old = textCursor();
    const int anchor = old.anchor();
    const int position = old.position();
    const int start = old.selectionStart();
    setPlainText(text);
    document()->clearUndoRedoStacks();
    // Positions count UTF-16 units, as the text's length does.
    const int length = int(text.size());
    QTextCursor cursor(document());
    if (keepSelection && std::max(anchor, position) <= length) {
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(std::min(start, length));
    }
    setTextCursor(cursor);
}

void PlainTextView::replaceTextWrappingToSuit(const QString &text, bool keepSelection)
{
    replacingWrappedToSuit(*this, text, [this, &text, keepSelection] { replaceText(text, keepSelection); });
}

void PlainTextView::inputMethodEvent(QInputMethodEvent *event)
{
    m_composing = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
}

void PlainTextView::keyPressEvent(QKeyEvent *event)
{
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && (event->modifiers() & Qt::ControlModifier)) {
        // The editor's own move keeps the focus while its text is edited.
        QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void PlainTextView::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_resolving)
        resolve();
}

void PlainTextView::setTextOpacity(double opacity)
{
    if (opacity == m_textOpacity)
        return;
    m_textOpacity = opacity;
    resolve();
}

void PlainTextView::resolve()
{
    m_resolving = true;
    QPalette colours = palette();
    const QColor background = m_background.in(colours);
    QColor text = m_text.in(colours);
    if (m_textOpacity < 1.0) {
        const auto over = [this](float ink, float ground) {
            return ink * float(m_textOpacity) + ground * float(1.0 - m_textOpacity);
        };
        text = QColor::fromRgbF(over(text.redF(), background.redF()), over(text.greenF(), background.greenF()),
                                over(text.blueF(), background.blueF()), text.alphaF());
    }
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::Base, background);
    setPalette(colours);
    m_resolving = false;
}

} // namespace quorl
