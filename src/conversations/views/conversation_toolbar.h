#pragma once

#include "platform/theme/quorl_theme.h"

#include <QAbstractButton>
#include <QWidget>

class QHBoxLayout;
class QPainterPath;
class QRectF;

namespace quorl {

// The pill that takes the clicks of a toolbar control: a rounded rectangle
// whose ends are half circles.
QPainterPath conversationToolbarCapsule(const QRectF &rect);

// A compact icon control of a conversation's toolbar: the symbol at 16 px,
// semibold while it stands for the current choice and regular otherwise,
// centred in a 34 × 30 frame whose capsule takes the clicks. It is drawn
// plain; a host that marks the selected choice draws its own highlight.
class ConversationToolbarIcon final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int width = 34;
    static constexpr int height = 30;
    static constexpr double symbolSize = 16;

    ConversationToolbarIcon(QString symbol, bool selected, QWidget *parent = nullptr);

    const QString &symbol() const { return m_symbol; }
    void setSymbol(QString symbol);
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    const ThemeColour &tint() const { return m_tint; }
    void setTint(ThemeColour tint);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_symbol;
    bool m_selected;
    // Marked only when reached with the keyboard, never by a click.
    bool m_keyboardFocus = false;
    ThemeColour m_tint = QuorlTheme::ink;
};

// A row of toolbar controls on one capsule plate: 2 px apart, inset 4 px,
// always at its ideal size. The plate is a filled capsule outlined in the
// theme's border colour.
class ConversationToolbarGroup final : public QWidget {
    Q_OBJECT

public:
    explicit ConversationToolbarGroup(QWidget *parent = nullptr);

    // Appends a control to the row; the group takes it over.
    void addControl(QWidget *control);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_row;
};

} // namespace quorl
