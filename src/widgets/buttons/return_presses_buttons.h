#pragma once

#include <QObject>

namespace quorl {

// On the desktop Return and the keypad's Enter press the focused push
// button, as Space does. Qt's push buttons take them only inside a dialog,
// whose own rule (the focused button, else the default one) stays. One for
// the whole application, made once at the start.
class ReturnPressesButtons final : public QObject {
public:
    explicit ReturnPressesButtons(QObject *parent = nullptr);
    ~ReturnPressesButtons() override;
    ReturnPressesButtons(const ReturnPressesButtons &) = delete;
    ReturnPressesButtons &operator=(const ReturnPressesButtons &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace quorl
