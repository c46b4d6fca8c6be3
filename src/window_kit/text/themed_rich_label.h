#pragma once

#include "platform/theme/quorl_theme.h"

#include <QLabel>

#include <functional>

namespace quorl {

// A wrapping rich text whose colours are those of the appearance it is
// drawn in: its text colour is a palette colour, and its text is made from
// the palette again whenever that changes.
class ThemedRichLabel : public QLabel {
    Q_OBJECT
public:
    using Make = std::function<QString(const QPalette &palette)>;

    ThemedRichLabel(Make make, ThemeColour colour, const QFont &font, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void resolve();

    Make m_make;
    ThemeColour m_colour;
    bool m_resolving = false;
};

} // namespace quorl
