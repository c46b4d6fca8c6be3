#pragma once

#include "widgets/style/focus_place.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace quorl {

// Keeps the keyboard inside a part laid over its page while the part shows,
// as a dialog keeps it inside itself: taking the keyboard puts the focus on
// the part's first control, Tab and Shift+Tab go round the part's controls
// and never on to the page behind, and letting go puts the focus back where
// it was. The part says when it takes and lets go, and hands its Tab on
// through moveFocus from its focusNextPrevChild, which Qt asks of every
// parent of the focused control. It lets go by itself when the part hides.
// A control that goes while it has the focus (its part drawn anew as its
// record loads) hands the focus to the first control of the part, and an
// area taken with no control yet gives it to its first that shows.
class KeyboardHold final : public QObject {
    Q_OBJECT
public:
    explicit KeyboardHold(QWidget &part);

    // Holds the keyboard in `area`, the part or what it shows now; the focus
    // moves there unless it is there already.
    void take(QWidget &area);
    // The focus goes back to where it was before the part took it, when
    // that control is still there to take it.
    void giveBack();
    // Moves the focus to the next or previous control of the area, round to
    // the first or the last; false while the part holds no shown area.
    bool moveFocus(bool next);

    // The area that holds the keyboard in `window`: the one taken last of
    // those that show; none when Tab goes round the whole window.
    static QWidget *heldIn(const QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *holding() const;
    // Whether the area had a control to put the focus on.
    bool focusFirst(QWidget &area);
    void awaitControl();
    void stopAwaiting();
    void controlShown(QWidget &shown);
    void takeBackLostFocus();

    QWidget &m_part;
    QPointer<QWidget> m_area;
    QPointer<QWidget> m_before;
    StandingPlace m_beforePlace;
    // Where Qt handed the focus on along the page behind when the control
    // that had it went.
    QPointer<QWidget> m_handedBehind;
    // When it last took the keyboard, counted over every hold.
    quint64 m_taken = 0;
    // Taken while the area had no control yet: its first to show takes it,
    // unless the person moved the focus elsewhere meanwhile.
    bool m_awaiting = false;
    bool m_movedByPerson = false;
};

} // namespace quorl
