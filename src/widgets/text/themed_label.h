#pragma once

#include "platform/theme/quorl_theme.h"

#include <QLabel>
#include <QPalette>

#include <initializer_list>

namespace quorl {

// Gives the widget the colour in its text `roles` (the first of them
// compared) as a palette of its own, once the appearance it is drawn in
// resolves the colour otherwise: only those roles, so the others still
// follow the parent. The scheme comes from the window colour, which this
// never sets, so it settles after one more palette change; call it again on
// each.
void resolveThemedText(QWidget &widget, ThemeColour colour, std::initializer_list<QPalette::ColorRole> roles);

// A label whose text colour is a palette colour, resolved again whenever
// the appearance it is drawn in changes.
class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    ThemedLabel(const QString &text, ThemeColour colour, const QFont &font, QWidget *parent = nullptr);

    // A label whose meaning changes (a notice that turns into a warning)
    // changes its colour here; a palette of its own would be resolved away.
    void setColour(ThemeColour colour);

protected:
    void changeEvent(QEvent *event) override;

private:
    void resolve();

    ThemeColour m_colour;
};

} // namespace quorl
