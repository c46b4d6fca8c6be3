#pragma once

#include <QMessageBox>

#include <functional>

namespace quorl {

// The application's every alert, question and message box. Its texts (the
// message and the informative line under it) are drawn as written: a box
// often quotes what an agent or a file named, which Qt's box would take
// for markup when it looks so, drawing an "<img src>" by reading the file it
// names on the main thread. No other code makes a message box (the build
// checks it), and none of its statics, which make Qt's own.
class PlainMessageBox : public QMessageBox {
    Q_OBJECT
public:
    explicit PlainMessageBox(QWidget *parent = nullptr);
    PlainMessageBox(Icon icon, const QString &title, const QString &text, StandardButtons buttons = NoButton,
                    QWidget *parent = nullptr);

    // The look every box gives its buttons as it shows, told whether the
    // button is the box's default: the application's own, which the views
    // above this layer have, in place of the desktop's stock one.
    using ButtonLook = std::function<void(QPushButton &button, bool isDefault)>;
    static void setButtonLook(ButtonLook look);

protected:
    void showEvent(QShowEvent *event) override;
    // Qt makes the informative line's label when it is first set, left to
    // guess its text's format, and adds it to the box then.
    void childEvent(QChildEvent *event) override;
};

} // namespace quorl
