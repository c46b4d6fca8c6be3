#pragma once

#include <functional>
#include <optional>
#include <string>

class QAbstractButton;
class QAccessibleEvent;
class QPoint;
class QRect;
class QString;
class QWidget;

namespace quorl {

// What assistive technology reads of the controls the views paint rather
// than build from standard widgets. Each is called first thing in the
// control's constructor: assistive technology keeps what it read at the
// control's first change.

// A painted button that picks one page of several: a page tab, selected
// while it is checked, inside a tab list (its parent); choosing it, or
// Return, Enter or Space on it, presses the button. A checkable button
// alone reads as a check box.
void announceAsTab(QAbstractButton &button);

// A painted checkable button that is one choice of a row of which one is
// chosen (a colour of several): a radio button, checked while the button
// is. A checkable button alone reads as a check box. The row is one Tab
// stop, the arrow keys moving inside it (`keepChoiceInOneStop`).
void announceAsChoice(QAbstractButton &button);

// A painted row, not a button, that is one choice of several (a kind of
// release): a radio button named `name`, checked while `chosen` says so;
// `announceChosenChanged` tells assistive technology it may have changed.
void announceAsChoiceRow(QWidget &row, const QString &name, std::function<bool()> chosen);
void announceChosenChanged(QWidget &row);

// A painted checkable button that opens and closes something (a panel):
// a button, pressed while it is checked. A checkable button alone reads as
// a check box that a press seems not to check.
void announceAsToggle(QAbstractButton &button);

// A painted button that opens and closes the part below it (a section
// under its header): a button named `name`, or while that is empty by the
// title label it holds, that is expanded while it is checked. A checkable
// button alone reads as a check box.
void announceAsDisclosure(QAbstractButton &button, const QString &name);

// A painted control that sets one value of a few (a row of segments): a
// combo box named `name`, whose value is `value`, read each time it is
// asked.
void announceAsSetting(QWidget &control, const QString &name, std::function<QString()> value);
// Tells assistive technology that such a setting shows another value.
void announceValueChanged(QWidget &control);

// Lets every window of the application read as a frame: a window that is
// a plain widget otherwise reads as a filler. Called once as the
// application starts, before any window is made.
void announceWindowsAsFrames();

// A painted link (a crumb of a window's trail): a link named `name`,
// reached with Tab and followed with Return, Enter or Space, as its press
// action follows it for assistive technology.
void announceAsLink(QWidget &link, const QString &name, std::function<void()> follow);

// A painted control that the mouse presses, not built as a button (a chip
// that opens what it names): a button named `name`, reached with Tab and
// pressed with Return, Enter or Space, as its press action presses it for
// assistive technology.
void announceAsButton(QWidget &control, const QString &name, std::function<void()> press);

// A scrolling part that takes the focus only so the keys scroll it (a
// column of text): a pane named `name`. A scroll area alone reads as a
// filler.
void announceAsPane(QWidget &pane, const QString &name);

// A painted terminal: a terminal named `name`.
void announceAsTerminal(QWidget &terminal, const QString &name);

// A part laid over a page that holds the keyboard while it shows (a quick
// look): a dialog named `name`.
void announceAsDialog(QWidget &dialog, const QString &name);

// A painted row or cell of a list that the mouse acts on: a list item named
// `name`, reached with Tab and run with Return, Enter or Space, as its press
// action runs it for assistive technology.
void announceAsRow(QWidget &row, const QString &name, std::function<void()> activate);

// The items of a list that paints them rather than holding a widget for
// each. Assistive technology asks for them one at a time, so a long list
// costs nothing until it is read: only `count` is asked for the whole list.
struct PaintedItems {
    std::function<int()> count;
    // What stays with an item while items before it come and go: what
    // assistive technology read of it stays the same item.
    std::function<std::string(int item)> key;
    std::function<QString(int item)> name;
    // Where the item is drawn, in the list widget's coordinates; none
    // while it is not laid out.
    std::function<std::optional<QRect>(int item)> box;
    // The item drawn at a point of the list widget, or -1.
    std::function<int(const QPoint &point)> itemAt;
};

// A widget that paints a list: a list whose items are `items`, named list
// items in their order, followed by the widgets it holds.
void announceAsList(QWidget &list, PaintedItems items);

// How a value that changed where the person may not be looking is told.
enum class Announcement {
    // Something ended as expected: a change of the shower's name.
    change,
    // Something failed and waits on the person: an alert as well.
    alert,
};

// Where the events of an announcement go; none sends them to assistive
// technology, which the offscreen platform never listens for.
using AnnouncementSink = std::function<void(QAccessibleEvent &)>;

// Tells assistive technology that a painted list's items changed: a screen
// reader keeps the items it read until it is told, and would go on finding
// the list as empty as it first was.
void announceItemsChanged(QWidget &list, const AnnouncementSink &sink = {});

// Tells assistive technology of such a value on the widget that shows it:
// `text` becomes its name.
void announceChange(QWidget &shower, const QString &text, Announcement kind, const AnnouncementSink &sink = {});

} // namespace quorl
