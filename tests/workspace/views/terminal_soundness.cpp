#include "workspace/views/terminal_soundness.h"

#include <QRegularExpression>


namespace quorl {

std::string unsoundCursor(const TerminalScreen &screen)
{
    const QPoint cursor = screen.cursor();
    if (cursor.x() >= 0 && cursor.x() < screen.columns() && cursor.y() >= 0 && cursor.y() < screen.rows())
        return {};
    return "cursor at row " + std::to_string(cursor.y()) + ", column " + std::to_string(cursor.x()) + " of "
        + std::to_string(screen.rows()) + " by " + std::to_string(screen.columns());
}

std::string unsoundScreen(TerminalScreen &screen, QByteArray &answers)
{
    if (std::string cursor = unsoundCursor(screen); !cursor.empty())
        return cursor;
    answers.clear();
    screen.feed("\x18\x1bP$qr\x1b\\");
    // In the seven-bit form, or the eight-bit one a program may ask for.
    static const QRegularExpression region(QStringLiteral("(?:\x1bP|\x90)1\\$r(\\d+);(\\d+)r(?:\x1b\\\\|\x9c)"));
    const QRegularExpressionMatch match = region.match(QString::fromLatin1(answers));
    if (!match.hasMatch())
        return "no scrolling region reported: \"" + answers.toPercentEncoding().toStdString() + '"';
    const int top = match.captured(1).toInt();
    const int bottom = match.captured(2).toInt();
    if (top >= 1 && top <= bottom && bottom <= screen.rows())
        return {};
    return "scrolling region from row " + std::to_string(top) + " to " + std::to_string(bottom) + " of "
        + std::to_string(screen.rows());
}

} // namespace quorl
