#pragma once

#include <QPointer>
#include <Qt>

#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace quorl {

// A part drawn anew from what it shows (its old widgets hidden and deleted,
// new ones made in the same order) takes the focus with its old widgets,
// and Qt hands it on to whatever comes next in the window. The place of
// the focused control among the part's controls that Tab reaches, in the
// order the part's layouts place them, finds the control that stands there
// now.

// Where the focus stood in a part, and how it came there: the control in
// its place takes it the same way, without a ring where a click had put
// it there and with one where the keyboard had.
struct FocusPlace {
    int control = 0;
    Qt::FocusReason reason = Qt::OtherFocusReason;
};

// The place in `part` of its window's focused control, the window in front
// or not; none while the focus is elsewhere.
std::optional<FocusPlace> focusedPlace(const QWidget &part);
// Puts the focus on the control at `place` in `part`, or on its last where
// it has fewer now: a control shown, or about to show with insides the
// part has just drawn anew. Whether the part held a control to take it.
bool focusAtPlace(QWidget &part, const FocusPlace &place);
// The place `standing` (inside `part`, and in it whether Tab reaches it or
// not) holds among the part's controls, counting it and the parts around it
// as shown though they were hidden a moment ago: the place a control that
// goes leaves behind. None where it is not inside `part`.
std::optional<int> standingPlace(const QWidget &part, const QWidget &standing);
// Where a control stands in each part around it, nearest first, taken while
// they are whole: once the control has gone, the one made in its place is
// found there. Empty where none was taken.
class StandingPlace {
public:
    StandingPlace() = default;
    explicit StandingPlace(const QWidget &control);

    // Puts the focus, the way `reason` says, on the control standing at the
    // place in the nearest part still shown in the control's window, or on
    // the last of a part that holds fewer now; whether a control took it.
    bool focus(Qt::FocusReason reason) const;

private:
    struct InPart {
        QPointer<QWidget> part;
        int control = 0;
    };

    QPointer<QWidget> m_window;
    std::vector<InPart> m_places;
};
// Runs `redraw`, which draws `part`'s insides anew, and puts the focus on
// the control standing where the focused one stood, the way it had come
// there; none where the focus was elsewhere.
template<typename Redraw>
void redrawKeepingFocus(QWidget &part, Redraw &&redraw)
{
    const std::optional<FocusPlace> focused = focusedPlace(part);
    std::forward<Redraw>(redraw)();
    if (focused)
        focusAtPlace(part, *focused);
}
// Runs `replace`, which puts a part made anew in the place of `old` (none
// where there was none yet) and gives it, or none where it makes none: the
// control at the focused one's place in `old` takes the focus in it.
template<typename Replace>
void replaceKeepingFocus(const QWidget *old, Replace &&replace)
{
    const std::optional<FocusPlace> focused = old ? focusedPlace(*old) : std::nullopt;
    QWidget *replacement = std::forward<Replace>(replace)();
    if (focused && replacement)
        focusAtPlace(*replacement, *focused);
}
// Puts the focus on `control` the way `reason` says: a control shown, or
// about to show with insides a part has just drawn anew.
void focusControl(QWidget &control, Qt::FocusReason reason);
// The reason to give the focus with to what takes the place of `focused`,
// the control that had it: the mouse's where the mouse had put it there.
Qt::FocusReason keptFocusReason(const QWidget &focused);
// The first control in `part` that Tab reaches, in the window's Tab order,
// counting the controls about to show with a part just put into a shown
// layout; none where it holds none.
QWidget *firstControl(const QWidget &part);
// Puts the focus on that first control, the way `reason` says. Whether
// there was one.
bool focusFirstControl(QWidget &part, Qt::FocusReason reason = Qt::OtherFocusReason);

} // namespace quorl
