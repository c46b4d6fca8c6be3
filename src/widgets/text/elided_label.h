#pragma once

#include "platform/theme/quorl_theme.h"

#include <QFont>
#include <QString>
#include <QWidget>

namespace quorl {

// One line of text in a palette colour that gives up width before its
// neighbours: narrower than its text, it cuts the tail with an ellipsis.
class ElidedLabel final : public QWidget {
    Q_OBJECT

public:
    ElidedLabel(QString text, ThemeColour colour, const QFont &font, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(QString text);
    void setColour(ThemeColour colour);
    // The text as drawn in the present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    ThemeColour m_colour;
};

} // namespace quorl
