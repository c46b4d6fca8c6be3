#pragma once

#include "platform/theme/quorl_theme.h"

#include <QWidget>

namespace quorl {

class Blink;

// One line of text in a palette colour that breathes while `blinking`.
class BlinkingText final : public QWidget {
    Q_OBJECT
public:
    BlinkingText(const QString &text, ThemeColour colour, const QFont &font, bool blinking, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    ThemeColour colour() const { return m_colour; }
    bool blinking() const { return m_blinking; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    ThemeColour m_colour;
    bool m_blinking;
    Blink *m_blink;
};

} // namespace quorl
