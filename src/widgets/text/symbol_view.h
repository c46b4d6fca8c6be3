#pragma once

#include "platform/theme/quorl_theme.h"

#include <QWidget>

namespace quorl {

// A symbol of the symbol table in a palette colour, resolved in the
// appearance it is drawn in, centred in its contents and turned by
// `turn` degrees about its centre; the contents margins move it.
class SymbolView final : public QWidget {
    Q_OBJECT
public:
    SymbolView(QString name, double size, ThemeColour colour, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }
    void setColour(ThemeColour colour);
    void setTurn(double degrees);
    double turn() const { return m_turn; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    double m_size;
    ThemeColour m_colour;
    double m_turn = 0;
};

} // namespace quorl
