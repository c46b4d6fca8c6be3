#pragma once

#include "platform/theme/quorl_theme.h"
#include "platform/theme/system_colours.h"
#include "widgets/text/symbol_view.h"

#include <QWidget>

#include <optional>
#include <string>

class QLabel;

namespace quorl {

// The band every lifecycle prompt above the composer lies on: its accent
// faintly over the lifecycle background, and a line in the accent along
// its bottom edge, so prompts stacked in one bar stay apart.
class PromptBand : public QWidget {
    Q_OBJECT
public:
    PromptBand(ThemeColour accent, double fill, double line, QWidget *parent = nullptr);

    void setAccent(ThemeColour accent);
    ThemeColour accent() const { return m_accent; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemeColour m_accent;
    double m_fill;
    double m_line;
};

// A rounded field in a palette colour, at `opacity`, behind its children.
class FilledPanel final : public QWidget {
    Q_OBJECT
public:
    FilledPanel(ThemeColour colour, double opacity, double radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemeColour m_colour;
    double m_opacity;
    double m_radius;
};

namespace PromptParts {

// A symbol of a prompt, with a point of room on every side so that it can
// turn without being cut.
SymbolView *mark(const QString &name, double size, ThemeColour colour);

// The system's own red and orange, for failures and for doubts.
inline constexpr ThemeColour red = SystemColours::red;
inline constexpr ThemeColour orange = SystemColours::orange;

// The small heading of a lifecycle prompt: its symbol in the accent and a
// muted semibold title.
QWidget *heading(const QString &symbol, ThemeColour accent, const QString &title);

// Wrapping plain text in the application font, shown on at most `lines`
// lines, never fewer than it needs up to that; selectable when asked.
QLabel *text(const QString &value, ThemeColour colour, const QFont &font, int lines, bool selectable);

// The line under a prompt for the sentence of the conversation's last
// failed answer or verdict, in the destructive colour; hidden while there
// is none.
QLabel *errorLine();
void showError(QLabel &line, const std::optional<std::string> &error);

// The small indicator beside a prompt's buttons while its answer is being
// written.
QWidget *spinner();

} // namespace PromptParts

} // namespace quorl
