#include "platform/views/plain_message_box.h"

#include <QChildEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace quorl {

PlainMessageBox::PlainMessageBox(QWidget *parent) : QMessageBox(parent)
{
    setTextFormat(Qt::PlainText);
}

PlainMessageBox::PlainMessageBox(Icon icon, const QString &title, const QString &text, StandardButtons buttons,
                                 QWidget *parent)
    : QMessageBox(parent)
{
    // Made plain before the text is given, which Qt's own constructor would
    // take in its guessed format.
    setTextFormat(Qt::PlainText);
    setIcon(icon);
    setWindowTitle(title);
    setText(text);
    setStandardButtons(buttons);
}

namespace {

PlainMessageBox::ButtonLook &messageBoxButtonLook()
{
    static PlainMessageBox::ButtonLook look;
    return look;
}

} // namespace

void PlainMessageBox::setButtonLook(ButtonLook look)
{
    messageBoxButtonLook() = std::move(look);
}

void PlainMessageBox::showEvent(QShowEvent *event)
{
    // A box given no button gets the OK button Qt's own box would add as
    // it shows, here, before the look: it would else show with none (its
    // set of buttons was set, to none), nothing on it to close it with.
    if (buttons().isEmpty())
        addButton(Ok);
    // The buttons are all there once the box shows; a look given twice
    // replaces the first.
    if (const ButtonLook &look = messageBoxButtonLook())
        for (QAbstractButton *each : buttons())
            if (auto *button = qobject_cast<QPushButton *>(each))
                look(*button, button == defaultButton());
    QMessageBox::showEvent(event);
}

void PlainMessageBox::childEvent(QChildEvent *event)
{
    QMessageBox::childEvent(event);
    if (event->type() != QEvent::ChildAdded)
        return;
    if (auto *label = qobject_cast<QLabel *>(event->child()))
        label->setTextFormat(Qt::PlainText);
}

} // namespace quorl
