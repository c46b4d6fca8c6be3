#include "widgets/style/reading_tab_order.h"

#include <QApplication>
#include <QBoxLayout>
#include <QChildEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHash>
#include <QRect>
#include <QSplitter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <optional>
#include <tuple>
#include <utility>

namespace quorl {
namespace {

using Ranks = QHash<const QWidget *, int>;

// The items of `layout` in the order it shows them: a grid's and a form's
// by row, then column; a box's along its direction.
std::vector<QLayoutItem *> itemsAsShown(const QLayout &layout)
{
    std::vector<std::tuple<int, int, QLayoutItem *>> placed;
    for (int index = 0; index < layout.count(); ++index) {
        int row = 0;
        int column = index;
        if (const auto *grid = qobject_cast<const QGridLayout *>(&layout)) {
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        } else if (const auto *form = qobject_cast<const QFormLayout *>(&layout)) {
            QFormLayout::ItemRole role = QFormLayout::LabelRole;
            form->getItemPosition(index, &row, &role);
            column = int(role);
        }
        placed.emplace_back(row, column, layout.itemAt(index));
    }
    std::stable_sort(placed.begin(), placed.end(), [](const auto &one, const auto &other) {
        return std::tie(std::get<0>(one), std::get<1>(one)) < std::tie(std::get<0>(other), std::get<1>(other));
    });
    std::vector<QLayoutItem *> items;
    for (const auto &[row, column, item] : placed)
        items.push_back(item);
    if (const auto *box = qobject_cast<const QBoxLayout *>(&layout);
        box && (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop))
        std::reverse(items.begin(), items.end());
    return items;
}

// Numbers the widgets `layout` holds, in its nested layouts too, in the
// order it shows them, counting on from `next`.
void rankLaidOut(const QLayout &layout, Ranks &ranks, int &next)
{
    for (QLayoutItem *item : itemsAsShown(layout)) {
        if (QWidget *widget = item->widget())
            ranks.insert(widget, next++);
        else if (const QLayout *inner = item->layout())
            rankLaidOut(*inner, ranks, next);
    }
}

void appendControlsOf(QWidget &widget, const Ranks &chain, std::vector<QWidget *> &controls);

// Where a shown part that no layout places, laid over those the layout
// does, is read: just before the first of them that starts on its top
// line or below it, as a card floating over the lower part of a page comes
// after the page and before what lies under the page. Ranks of laid-out
// parts count in twos, so this one falls between two of them; none below
// it puts it at the end, as a hidden one stays.
int floatingRank(const QWidget &part, const QWidget &container, const Ranks &laidOut)
{
    int rank = INT_MAX;
    if (!part.isVisibleTo(&container))
        return rank;
    for (auto placed = laidOut.begin(); placed != laidOut.end(); ++placed)
        if (placed.key()->isVisibleTo(&container) && placed.key()->geometry().top() >= part.geometry().top())
            rank = std::min(rank, 2 * placed.value() - 1);
    return rank;
}

// A part of a container, with the controls inside it and where it is read.
struct ReadPart {
    int laidOut = INT_MAX;
    // Of a shown part its container places by hand: where it stands, and
    // its line and place along it among the others.
    std::optional<QRect> box;
    std::pair<int, int> place{INT_MAX, INT_MAX};
    int chain = INT_MAX;
    std::vector<QWidget *> controls;
};

// Where nothing is laid out (two panes a split places side by side, a
// header that places its parts itself), the shown parts are read in lines,
// top to bottom, each from its leading edge: a part that starts above the
// lower edge of the line's first joins that line. A pane whose first
// control came with a later read would otherwise be reached after the pane
// beside it.
void placeByHand(std::vector<ReadPart> &parts)
{
    std::vector<ReadPart *> shown;
    for (ReadPart &part : parts)
        if (part.box)
            shown.push_back(&part);
    std::stable_sort(shown.begin(), shown.end(),
                     [](const ReadPart *one, const ReadPart *other) { return one->box->top() < other->box->top(); });
    int line = -1;
    int lineBottom = INT_MIN;
    for (ReadPart *part : shown) {
        if (part->box->top() > lineBottom) {
            ++line;
            lineBottom = part->box->bottom();
        }
        part->place = {line, part->box->left()};
    }
}

// The controls inside `container`, part by part: the parts its layout
// holds in the layout's order, a shown part laid over them where it
// stands, then the others in the order they have.
void appendControlsWithin(QWidget &container, const Ranks &chain, std::vector<QWidget *> &controls)
{
    Ranks laidOut;
    if (const QLayout *layout = container.layout()) {
        int next = 0;
        rankLaidOut(*layout, laidOut, next);
    } else if (const auto *splitter = qobject_cast<const QSplitter *>(&container)) {
        // A splitter lays its panes out itself, in the order it holds them.
        for (int index = 0; index < splitter->count(); ++index)
            laidOut.insert(splitter->widget(index), index);
    }
    std::vector<ReadPart> parts;
    for (QObject *child : container.children()) {
        // A container deleting its parts empties each one's place as it goes;
        // a part that turns the event loop on its way lets an order read here
        // meanwhile.
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || widget->isWindow())
            continue;
        ReadPart part;
        appendControlsOf(*widget, chain, part.controls);
        if (part.controls.empty())
            continue;
        const auto placed = laidOut.constFind(widget);
        part.laidOut = placed != laidOut.cend() ? 2 * placed.value() : floatingRank(*widget, container, laidOut);
        if (laidOut.isEmpty() && widget->isVisibleTo(&container))
            part.box = widget->geometry();
        for (const QWidget *control : part.controls)
            part.chain = std::min(part.chain, chain.value(control, INT_MAX));
        parts.push_back(std::move(part));
    }
    if (laidOut.isEmpty())
        placeByHand(parts);
    std::stable_sort(parts.begin(), parts.end(), [](const ReadPart &one, const ReadPart &other) {
        return std::tie(one.laidOut, one.place, one.chain) < std::tie(other.laidOut, other.place, other.chain);
    });
    for (const ReadPart &part : parts)
        controls.insert(controls.end(), part.controls.begin(), part.controls.end());
}

void appendControlsOf(QWidget &widget, const Ranks &chain, std::vector<QWidget *> &controls)
{
    const bool takesFocus = widget.focusPolicy() != Qt::NoFocus;
    const QWidget *proxy = widget.focusProxy();
    if (takesFocus && !proxy) {
        controls.push_back(&widget);
    } else if (takesFocus && widget.isAncestorOf(proxy)) {
        // A control made of parts (a spin box and its field) moves as one
        // and keeps its parts' order.
        controls.push_back(&widget);
        return;
    }
    appendControlsWithin(widget, chain, controls);
}

} // namespace

ReadingTabOrder::ReadingTabOrder(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

ReadingTabOrder::~ReadingTabOrder()
{
    qApp->removeEventFilter(this);
}

void ReadingTabOrder::order(QWidget &window)
{
    Ranks chain;
    int rank = 0;
    for (QWidget *widget = window.nextInFocusChain(); widget && widget != &window; widget = widget->nextInFocusChain())
        chain.insert(widget, rank++);
    std::vector<QWidget *> controls;
    appendControlsWithin(window, chain, controls);
    if (controls.empty())
        return;
    // Qt orders a control only after one that takes the focus, so the
    // window takes it while its first control is put after it. A window
    // that hands its focus on would hand the policy on too, and leads with
    // its first control where it stands.
    QWidget *previous = controls.front();
    if (!window.focusProxy()) {
        const Qt::FocusPolicy kept = window.focusPolicy();
        if (kept == Qt::NoFocus)
            window.setFocusPolicy(Qt::TabFocus);
        QWidget::setTabOrder(&window, previous);
        window.setFocusPolicy(kept);
    }
    for (auto next = controls.begin() + 1; next != controls.end(); ++next) {
        QWidget::setTabOrder(previous, *next);
        previous = *next;
    }
}

bool ReadingTabOrder::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent *>(event)->child()->isWidgetType())
        orderLater(*widget->window());
    else if (event->type() == QEvent::Show && widget->isWindow())
        order(*widget);
    return false;
}

void ReadingTabOrder::orderLater(QWidget &window)
{
    if (m_pending.empty())
        QTimer::singleShot(0, this, &ReadingTabOrder::orderPending);
    if (std::find(m_pending.begin(), m_pending.end(), &window) == m_pending.end())
        m_pending.emplace_back(&window);
}

void ReadingTabOrder::orderPending()
{
    const std::vector<QPointer<QWidget>> pending = std::exchange(m_pending, {});
    for (const QPointer<QWidget> &window : pending)
        // A window not shown is ordered when it shows.
        if (window && window->isWindow() && window->isVisible())
            order(*window);
}

} // namespace quorl
