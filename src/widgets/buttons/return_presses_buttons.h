#pragma once

#include <QObject>

namespace quorl {

// On the desktop Return and the keypad's Enter press the focused button, as
// Space does, in a window or a dialog. Qt's buttons take them only inside a
// dialog, and there only a button Return presses of itself: on any other it
// pressed the dialog's default button, or nothing. A field's Return stays
// the dialog's; a choice that is checked keeps Return for its form. One for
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
