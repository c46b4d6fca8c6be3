#pragma once

#include "widgets/style/focus_place.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

class QWidget;

namespace quorl {

// Keeps the keyboard in its place when the control that holds it goes: a
// part drawn anew (its old widgets hidden or deleted, new ones made in the
// same order) would leave the window's focus on nothing, or Qt would hand
// it to whatever comes next in the window, often its first control. Once
// the part has been drawn, the control standing where the focused one
// stood in the nearest part still shown takes the focus, the way it had
// come there; where that part holds no control now, the nearest part
// around it that does. Views do nothing for it. Where someone else gave
// the focus meanwhile (a closing peek handing it back to its opener), that
// stands. One for the whole application, made once at the start.
class FocusRescue final : public QObject {
public:
    explicit FocusRescue(QObject *parent = nullptr);
    ~FocusRescue() override;
    FocusRescue(const FocusRescue &) = delete;
    FocusRescue &operator=(const FocusRescue &) = delete;

    // The application's rescue, none where none was made.
    static FocusRescue *instance();
    // For the kit's rebuild helpers, just before they take `leaving` out of
    // its part: where the focus is inside it, its place is taken now, while
    // the part is whole, and the rescue comes once the part is drawn anew.
    void aboutToRemove(const QWidget &leaving);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusChanged(QWidget *old, QWidget *now);
    void takePlaces();
    void letGo();
    void rescueSoon();
    void handBackSoon();
    void rescue();

    QPointer<QWidget> m_focused;
    QPointer<QWidget> m_window;
    QMetaObject::Connection m_destroyed;
    StandingPlace m_place;
    Qt::FocusReason m_reason = Qt::OtherFocusReason;
    bool m_rescuing = false;
    bool m_due = false;
    // Where Qt handed the focus on from a control disabled while it had it.
    QPointer<QWidget> m_handedTo;
    bool m_handingBack = false;
    const QMetaObject *m_focusedClass = nullptr;
    // The focused control let go of the focus as it was being deleted.
    bool m_dying = false;
};

} // namespace quorl
