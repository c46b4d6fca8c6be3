#include "widgets/text/plain_tool_tip.h"

#include <QTextDocument>

namespace quorl {

QString plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // Escaped, the text is rich text that says itself; pre-wrap keeps its
    // line breaks and runs of spaces and still wraps a long line.
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace quorl
