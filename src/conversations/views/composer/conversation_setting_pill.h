#pragma once

#include <QAbstractButton>

#include <optional>

namespace quorl {

// The capsule of the composer's control row: a symbol, an optional caption,
// the value and, when it opens a menu, a down chevron; it lights up under
// the pointer only while it is interactive and enabled.
class ConversationSettingPill final : public QAbstractButton {
    Q_OBJECT

public:
    ConversationSettingPill(std::optional<QString> title, QString value, QString icon, bool interactive,
                            QWidget *parent = nullptr);

    void setValue(const QString &value);
    const QString &value() const { return m_value; }
    bool highlighted() const;
    // The value as drawn at the pill's present width.
    QString shownValue() const;
    // Caps the pill's width; the value is shortened in the middle to fit.
    void setMaximumPillWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // Everything but the value: padding, symbol, caption and chevron.
    int chromeWidth() const;
    int valueWidth() const;
    void updateAccessibleName();

    std::optional<QString> m_title;
    QString m_value;
    QString m_icon;
    bool m_interactive;
    bool m_hovering = false;
    int m_maximumWidth = QWIDGETSIZE_MAX;
};

} // namespace quorl
