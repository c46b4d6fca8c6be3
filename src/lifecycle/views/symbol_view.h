#pragma once

#include "platform/quorl_theme.h"

#include <QWidget>

namespace quorl {

// A symbol of the symbol table in a palette colour, resolved in the
// appearance it is drawn in; the top contents margin lowers it.
class SymbolView final : public QWidget {
    Q_OBJECT
public:
    SymbolView(QString name, double size, ThemeColour colour, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    double m_size;
    ThemeColour m_colour;
};

} // namespace quorl
