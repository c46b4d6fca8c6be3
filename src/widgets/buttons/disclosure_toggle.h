#pragma once

#include "platform/theme/quorl_theme.h"

#include <QAbstractButton>

class QLabel;

namespace quorl {

class SymbolView;

// The title row of a disclosure: a chevron, turned down while open, before
// the title, the whole row one button. Toggling it shows or hides the
// details it discloses, when it is given some.
class DisclosureToggle final : public QAbstractButton {
public:
    DisclosureToggle(QLabel *title, ThemeColour chevron, QWidget *details, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    // The chevron and the title draw the row.
    void paintEvent(QPaintEvent *) override {}

private:
    SymbolView *m_mark;
};

} // namespace quorl
