#pragma once

#include "platform/theme/quorl_theme.h"

#include <QLabel>

namespace quorl {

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
