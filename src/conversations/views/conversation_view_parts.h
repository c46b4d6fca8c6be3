#pragma once

#include "platform/theme/quorl_theme.h"

#include <QString>

#include <string>

class QDateTime;
class QFont;
class QLabel;
class QWidget;

namespace quorl {

// Small pieces the conversation view and its input region share.
namespace ConversationViewParts {

// The system's secondary and tertiary label colours.
inline constexpr ThemeColour secondary = {qRgba(60, 60, 67, 153), qRgba(235, 235, 245, 153)};
inline constexpr ThemeColour tertiary = {qRgba(60, 60, 67, 77), qRgba(235, 235, 245, 64)};

// A text of the models, for a widget.
inline QString qt(const std::string &text)
{
    return QString::fromStdString(text);
}

// Wrapping text, leading, in one colour; selectable when asked.
QLabel *text(const QString &value, const QFont &font, ThemeColour colour, bool selectable, QWidget *parent = nullptr);

// A symbol before wrapping text, aligned at the top, full width.
QWidget *symbolLine(const QString &symbol, double size, ThemeColour colour, QLabel *label, int spacing,
                    QWidget *parent = nullptr);

// A moment in the person's locale: the abbreviated date and the time of
// day without seconds, such as "15 Jan 2027 08:05".
QString abbreviatedDateTime(const QDateTime &moment);

} // namespace ConversationViewParts

} // namespace quorl
