#pragma once

#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace quorl {
class FocusRing;
}

namespace quorl::testing {

// A scene walked with Tab as a person opening it walks it: from where its
// window puts the focus, one press at a time, round to the first control
// again.
struct TabWalk {
    // The controls in the order Tab reached them.
    std::vector<QPointer<QWidget>> stops;
    // One sentence for each thing wrong on the way: a control Tab never
    // reaches, a step back against reading order, a stop that is hidden,
    // disabled, out of sight, inside a field or shows no focus ring, a stop
    // on a scrolling column of controls rather than on them, a stop that a
    // screen reader finds unnamed or reads as a filler, a stop whose focus
    // ring runs across its text, a control that keeps Tab to itself, a step
    // out of a part that holds the keyboard.
    QStringList faults;
};

// Whether Tab stops on `widget` inside `scene`: shown, enabled, a control
// of its own rather than another's proxy, and not the focus ring.
bool takesTab(const QWidget &widget, const QWidget &scene);

// The controls of `reach` in the Tab order of the window `host`, from the
// head of the window's order, each once.
std::vector<QPointer<QWidget>> tabOrder(const QWidget &host, const QWidget &reach);

// Walks `scene`, a child of the shown window `host`, with `ring` showing
// the focus; Tab leaves the focus back on the first control. While a part
// laid over the scene holds the keyboard (a peek, a popover) the walk goes
// round that part alone, as Tab does.
TabWalk walkWithTab(QWidget &host, QWidget &scene, const FocusRing &ring);

// How a person opens a scene's peek with the keyboard, where its page
// makes the peek's card from what opened it, so that the peek does not open
// again from its id alone.
struct PeekOpening {
    // The card or row of the page the peek opens from, found afresh each
    // time: a page drawn anew makes it anew.
    std::function<QWidget *(QWidget &scene)> opener;
    // Opens the peek from `opener`, which has the focus; a press of Return
    // on it when none.
    std::function<void(QWidget &scene, QWidget &opener)> open = {};
};

// Closes what holds the keyboard over `scene` in the shown window `host`
// (a peek, a popover, a pop-out laid over the page) with Escape, as its
// Close says, and tells what is wrong with where the focus lands: nowhere,
// on what closed, on a control hidden or disabled. None while nothing holds
// the keyboard. A peek is first opened again by the keyboard, as a person
// opens it: from the page's first control, or as `opening` says from its
// card or row. It must take the focus and give it back to what opened it
// when it closes; opened from its card or row it must also keep Tab inside
// it, and close so with Escape and with its Close.
QStringList closeWhatHoldsTheKeyboard(QWidget &host, QWidget &scene, const PeekOpening &opening = {});

// What is wrong with where the focus lands in `host` once a window the
// scene opened closed and `host` is in front again: it must be back on
// `opener`, the control that had it when the window opened, or, with none,
// on a shown control of `scene`.
QStringList focusBackFromWindow(QWidget &host, QWidget &scene, QWidget *opener);

} // namespace quorl::testing
