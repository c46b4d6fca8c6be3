#pragma once

#include <QObject>

namespace quorl {

// Every label of the application, and the label Qt shows every tooltip in,
// draws its text as the characters written. Qt takes a text that looks like
// markup for rich text wherever a label is left to guess (its default): an
// agent's "<b>" would come out bold, and an "<img src>" naming a pipe or
// /dev/zero would be read on the main thread as the text is laid out, holding
// the window or ending the program. A label is polished before Qt lays out
// its text, and Qt's tooltip label before it is given any, so each label that
// is still left to guess then is made plain, whoever made it: ours, Qt's own
// (tooltips, message boxes, dialogs) and every tooltip, however it is shown.
// Only a label made to draw markup (the kit's `RichLabel`) does. One for the
// whole application, made once at the start.
class PlainLabels final : public QObject {
public:
    explicit PlainLabels(QObject *parent = nullptr);
    ~PlainLabels() override;
    PlainLabels(const PlainLabels &) = delete;
    PlainLabels &operator=(const PlainLabels &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace quorl
