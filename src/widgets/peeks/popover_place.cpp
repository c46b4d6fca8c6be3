#include "widgets/peeks/popover_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace quorl {

namespace {

// An area's first and last pixel along one direction; an empty area bounds
// nothing.
struct AreaEdges {
    int first;
    int last;
    bool bounds;
};

// The start of a span of `length`, moved by the least that brings it within
// the bound; one larger than the bound keeps to its first pixel.
int keptWithin(int start, int length, AreaEdges bound)
{
    if (!bound.bounds)
        return start;
    return std::max(std::min(start, bound.last + 1 - length), bound.first);
}

int placedAlong(int start, int length, AreaEdges window, AreaEdges screen)
{
    // A popover larger than its window leaves it, though not the screen.
    window.bounds = window.bounds && length <= window.last - window.first + 1;
    return keptWithin(keptWithin(start, length, window), length, screen);
}

} // namespace

PopoverBounds popoverBounds(const QWidget &anchor)
{
    const QWidget *window = anchor.window();
    const QScreen *screen = anchor.screen() ? anchor.screen() : QGuiApplication::primaryScreen();
    return {QRect(window->mapToGlobal(QPoint(0, 0)), window->size()), screen ? screen->availableGeometry() : QRect()};
}

QPoint popoverPlace(const QRect &wanted, const QRect &window, const QRect &screen, Qt::Orientation along)
{
    if (along == Qt::Horizontal)
        return {placedAlong(wanted.left(), wanted.width(), {window.left(), window.right(), !window.isEmpty()},
                            {screen.left(), screen.right(), !screen.isEmpty()}),
                wanted.top()};
    return {wanted.left(), placedAlong(wanted.top(), wanted.height(), {window.top(), window.bottom(), !window.isEmpty()},
                                       {screen.top(), screen.bottom(), !screen.isEmpty()})};
}

void showPopoverBeyond(QWidget &popover, const QWidget &anchor, QPoint wanted)
{
    const PopoverBounds bounds = popoverBounds(anchor);
    const QPoint place = popoverPlace(QRect(wanted, popover.size()), bounds.window, bounds.screen, Qt::Horizontal);
    // The geometry, not the position: a popup's position is its frame's,
    // which some platforms draw around it.
    popover.setGeometry(QRect(place, popover.size()));
    popover.show();
}

void showPopoverUnder(QWidget &popover, const QWidget &anchor, int gap)
{
    popover.adjustSize();
    showPopoverBeyond(popover, anchor, anchor.mapToGlobal(QPoint(0, anchor.height() + gap)));
}

} // namespace quorl
