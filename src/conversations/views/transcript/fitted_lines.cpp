#include "conversations/views/transcript/fitted_lines.h"

#include <QFontMetrics>
#include <QTextLayout>

namespace quorl {

QStringList fittedLines(const QString &text, const QFont &font, int width, int lines)
{
    const QString whole = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (width <= 0)
        return {whole};
    const QFontMetrics metrics(font);
    QStringList shown;
    QTextLayout layout(whole, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (shown.size() + 1 == lines) {
            shown.append(metrics.elidedText(whole.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        shown.append(whole.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return shown.isEmpty() ? QStringList{QString()} : shown;
}

} // namespace quorl
