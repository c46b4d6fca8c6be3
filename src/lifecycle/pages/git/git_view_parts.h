#pragma once

#include "platform/theme/quorl_theme.h"

#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QWidget;

namespace quorl {
class TranscriptView;
}

namespace quorl::GitViewParts {

// The small pieces the Git page and its sheets share.

// The Git views' coloured texts, dark enough on the light canvas and light
// enough on the dark one to read: green for additions and the commit
// notice, red for removals and failures, blue for ref names, orange for
// the ignored groups.
inline constexpr ThemeColour greenText = QuorlTheme::adaptive("#15803d", "#4ade80");
inline constexpr ThemeColour redText = QuorlTheme::adaptive("#b91c1c", "#f87171");
inline constexpr ThemeColour blueText = QuorlTheme::adaptive("#1d4ed8", "#60a5fa");
inline constexpr ThemeColour orangeText = QuorlTheme::adaptive("#b45309", "#fbbf24");

// Plain text that wraps, in a palette colour.
QLabel *text(const QString &text, ThemeColour colour, const QFont &font, QWidget *parent = nullptr);
QIcon symbolIcon(const QString &symbol, double size, const QWidget &on, ThemeColour colour = QuorlTheme::ink);
QWidget *divider(QWidget *parent = nullptr);
// The widget centred in all the space it is given.
QWidget *centred(QWidget *inside, QWidget *parent = nullptr);
// The width of wrapped text centred so: centred, it is offered only its own
// width, one line of it; a fixed one lets it take the lines it needs.
inline constexpr int centredTextWidth = 360;
// An indeterminate progress indicator.
QWidget *progress(QWidget *parent = nullptr);
// A symbol over a title and a description, centred.
QWidget *emptyState(const QString &title, const QString &symbol, const QString &description,
                    QWidget *parent = nullptr);

// "Done", which runs `close`.
QWidget *doneButton(std::function<void()> close, QWidget *parent = nullptr);
// A vertical scroll area around `content` with its bar always shown, on
// the colour of whatever holds it.
QWidget *scrollArea(QWidget *content, QWidget *parent = nullptr);
// Shows one read-only document of markdown in the pane.
void showDocument(TranscriptView &pane, std::string id, std::string role, std::string text);

// A widget drawn on a rounded rectangle of one palette colour, with an
// optional outline.
class RoundedFill : public QWidget {
public:
    RoundedFill(ThemeColour fill, double radius, QWidget *parent = nullptr, bool outlined = false);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemeColour m_fill;
    double m_radius;
    bool m_outlined;
};

} // namespace quorl::GitViewParts
