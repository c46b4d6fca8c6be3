#include "widgets/style/focus_place.h"

#include "widgets/style/focus_ring.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace quorl {

namespace {

// Shown in `part`, or shown with it on the loop's next turn: a part that
// keeps its frame and draws its insides anew puts the new ones into its
// shown layout, which shows them a turn later, and they stand at the
// places the old ones held.
bool placedInPart(const QWidget &widget, const QWidget &part)
{
    for (const QWidget *at = &widget; at != &part; at = at->parentWidget())
        if (!at || at->isWindow() || (at->isHidden() && at->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            return false;
    return true;
}

std::vector<QWidget *> placedControls(const QWidget &part)
{
    std::vector<QWidget *> controls;
    for (QWidget *widget : part.findChildren<QWidget *>())
        if ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && widget->isEnabled()
            && placedInPart(*widget, part))
            controls.push_back(widget);
    return controls;
}

// Shown, or shown on the loop's next turn: a part put into the layout of a
// shown part is shown a turn later, and Qt gives it the focus it was given
// meanwhile once it shows.
bool placedShowsOrIsAboutTo(const QWidget &widget, const QWidget &window)
{
    for (const QWidget *at = &widget; at && at != &window; at = at->parentWidget())
        if (at->isHidden() && at->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return false;
    return true;
}

} // namespace

void focusControl(QWidget &control, Qt::FocusReason reason)
{
    // Qt gives a control given the focus while hidden the focus as it shows
    // only if no other focus change came between, which a part drawn anew
    // makes likely: the window then stays on nothing. What the layout would
    // show on the next turn is shown now, so the control takes it at once.
    std::vector<QWidget *> unshown;
    for (QWidget *at = &control; at && !at->isWindow(); at = at->parentWidget())
        if (at->isHidden() && !at->testAttribute(Qt::WA_WState_ExplicitShowHide))
            unshown.push_back(at);
    for (auto at = unshown.rbegin(); at != unshown.rend(); ++at)
        (*at)->show();
    control.setFocus(reason);
}

Qt::FocusReason keptFocusReason(const QWidget &focused)
{
    return FocusRing::placedByMouse(focused) ? Qt::MouseFocusReason : Qt::OtherFocusReason;
}

std::optional<FocusPlace> focusedPlace(const QWidget &part)
{
    const std::vector<QWidget *> controls = placedControls(part);
    // The window's own focus, which it keeps while another window is in
    // front and gives back as it comes forward again.
    const auto focused = std::find(controls.begin(), controls.end(), part.window()->focusWidget());
    if (focused == controls.end())
        return std::nullopt;
    return FocusPlace{int(focused - controls.begin()), keptFocusReason(**focused)};
}

void focusAtPlace(QWidget &part, const FocusPlace &place)
{
    const std::vector<QWidget *> controls = placedControls(part);
    if (controls.empty())
        return;
    focusControl(*controls[std::size_t(std::clamp(place.control, 0, int(controls.size()) - 1))], place.reason);
}

bool focusFirstControl(QWidget &part)
{
    QWidget *window = part.window();
    for (QWidget *widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain()) {
        if (!part.isAncestorOf(widget) || widget->focusProxy() || !widget->isEnabled()
            || !(widget->focusPolicy() & Qt::TabFocus) || !placedShowsOrIsAboutTo(*widget, *window))
            continue;
        focusControl(*widget, Qt::OtherFocusReason);
        return true;
    }
    return false;
}

} // namespace quorl
