#include "widgets/text/long_lines.h"

namespace quorl {

bool holdsLineLongerThan(QStringView text, qsizetype bound)
{
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(u'\n', start);
        if ((end < 0 ? text.size() : end) - start > bound)
            return true;
        if (end < 0)
            return false;
        start = end + 1;
    }
}

QTextOption::WrapMode wrapModeSuiting(QStringView text)
{
    return holdsLineLongerThan(text, longestWordWrappedLine) ? QTextOption::WrapAnywhere
                                                             : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

void setPlainTextWrappingToSuit(QPlainTextEdit &editor, const QString &text)
{
    replacingWrappedToSuit(editor, text, [&editor, &text] { editor.setPlainText(text); });
}

} // namespace quorl
