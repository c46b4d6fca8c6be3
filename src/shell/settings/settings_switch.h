#pragma once

#include <QAbstractButton>

namespace quorl {

// A switch-style toggle. Its title is not drawn (the settings row's label
// says what it does) and stays its accessible name.
class SettingsSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(const QString &title, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorl
