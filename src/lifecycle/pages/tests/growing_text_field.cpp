#include "lifecycle/pages/tests/growing_text_field.h"

#include "widgets/style/assistive_names.h"

#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace quorl {

GrowingTextField::GrowingTextField(const QString &placeholder, int mostLines, QWidget *parent)
    : QPlainTextEdit(parent), m_mostLines(mostLines)
{
    setPlaceholderText(placeholder);
    // A placeholder goes once there is text: a screen reader names the
    // field by what it asks for all the same.
    setAssistiveName(*this, placeholder);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &GrowingTextField::follow);
    follow();
}

void GrowingTextField::follow()
{
    const QFontMetricsF metrics(font());
    const int lines = int(document()->lineCount());
    const int shown = std::clamp(lines, 1, m_mostLines);
    const QMargins margins = contentsMargins();
    const double inner = shown * metrics.lineSpacing() + 2 * document()->documentMargin();
    setFixedHeight(int(std::ceil(inner)) + margins.top() + margins.bottom());
    setVerticalScrollBarPolicy(lines > m_mostLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

} // namespace quorl
