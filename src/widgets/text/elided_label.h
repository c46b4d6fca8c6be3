#pragma once

#include "platform/theme/quorl_theme.h"

#include <QFont>
#include <QString>
#include <QWidget>

namespace quorl {

// One line of text in a palette colour that gives up width before its
// neighbours: narrower than its text, it cuts the tail with an ellipsis,
// after shrinking its font down to its least scale.
class ElidedLabel final : public QWidget {
    Q_OBJECT

public:
    ElidedLabel(QString text, ThemeColour colour, const QFont &font, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(QString text);
    void setColour(ThemeColour colour);
    const ThemeColour &colour() const { return m_colour; }
    // How far the font may shrink before the text is cut: 1, the default,
    // cuts at once; 0.7 lets a figure of 21.6 points go down to about 15.
    void setLeastScale(double scale);
    // The text and the font as drawn in the present width.
    QString shownText() const;
    QFont shownFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    // What is measured and drawn of it.
    QString m_measured;
    ThemeColour m_colour;
    double m_leastScale = 1;
};

} // namespace quorl
