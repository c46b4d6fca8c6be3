#include "widgets/style/focus_place.h"

#include "widgets/style/focus_ring.h"

#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <set>
#include <vector>

namespace quorl {

namespace {

// A widget the part shows, or shows with it on the loop's next turn: a part
// that keeps its frame and draws its insides anew puts the new ones into its
// shown layout, which shows them a turn later, and they stand at the places
// the old ones held. Those in `shown` count as shown whatever they are.
bool placedHere(const QWidget &widget, const std::set<const QWidget *> &shown)
{
    return !widget.isWindow()
           && (shown.count(&widget) || !(widget.isHidden() && widget.testAttribute(Qt::WA_WState_ExplicitShowHide)));
}

bool takesTab(const QWidget &widget)
{
    return (widget.focusPolicy() & Qt::TabFocus) && !widget.focusProxy() && widget.isEnabled();
}

void listPlaced(const QWidget &part, const QWidget *standing, const std::set<const QWidget *> &shown,
                std::vector<QWidget *> &controls);

void listLaidOut(const QLayout &layout, const QWidget &part, const QWidget *standing,
                 const std::set<const QWidget *> &shown, std::set<const QWidget *> &reached,
                 std::vector<QWidget *> &controls)
{
    for (int at = 0; at < layout.count(); ++at) {
        QLayoutItem *item = layout.itemAt(at);
        if (QWidget *widget = item->widget(); widget && widget->parentWidget() == &part) {
            reached.insert(widget);
            if (!placedHere(*widget, shown))
                continue;
            if (widget == standing || takesTab(*widget))
                controls.push_back(widget);
            listPlaced(*widget, standing, shown, controls);
        } else if (const QLayout *inner = item->layout()) {
            listLaidOut(*inner, part, standing, shown, reached, controls);
        }
    }
}

// The part's controls in the order its layouts place them, each followed by
// its own, then those of children no layout places, in the order they were
// made: a row put in the place of another stands where that one stood.
void listPlaced(const QWidget &part, const QWidget *standing, const std::set<const QWidget *> &shown,
                std::vector<QWidget *> &controls)
{
    std::set<const QWidget *> reached;
    if (const QLayout *layout = part.layout())
        listLaidOut(*layout, part, standing, shown, reached, controls);
    for (QObject *child : part.children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || reached.count(widget) || !placedHere(*widget, shown))
            continue;
        if (widget == standing || takesTab(*widget))
            controls.push_back(widget);
        listPlaced(*widget, standing, shown, controls);
    }
}

std::vector<QWidget *> placedControls(const QWidget &part)
{
    std::vector<QWidget *> controls;
    listPlaced(part, nullptr, {}, controls);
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

bool focusAtPlace(QWidget &part, const FocusPlace &place)
{
    const std::vector<QWidget *> controls = placedControls(part);
    if (controls.empty())
        return false;
    focusControl(*controls[std::size_t(std::clamp(place.control, 0, int(controls.size()) - 1))], place.reason);
    return true;
}

std::optional<int> standingPlace(const QWidget &part, const QWidget &standing)
{
    std::set<const QWidget *> shown;
    for (const QWidget *at = &standing; at && at != &part; at = at->parentWidget())
        shown.insert(at);
    std::vector<QWidget *> controls;
    listPlaced(part, &standing, shown, controls);
    const auto found = std::find(controls.begin(), controls.end(), &standing);
    if (found == controls.end())
        return std::nullopt;
    return int(found - controls.begin());
}

StandingPlace::StandingPlace(const QWidget &control) : m_window(control.window())
{
    for (QWidget *at = control.parentWidget(); at; at = at->isWindow() ? nullptr : at->parentWidget())
        if (const std::optional<int> place = standingPlace(*at, control))
            m_places.push_back({at, *place});
}

bool StandingPlace::focus(Qt::FocusReason reason) const
{
    if (!m_window || !m_window->isVisible())
        return false;
    for (const InPart &in : m_places)
        if (in.part && in.part->window() == m_window && in.part->isVisible()
            && focusAtPlace(*in.part, {in.control, reason}))
            return true;
    return false;
}

QWidget *firstControl(const QWidget &part)
{
    QWidget *window = part.window();
    for (QWidget *widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain()) {
        if (part.isAncestorOf(widget) && !widget->focusProxy() && widget->isEnabled()
            && (widget->focusPolicy() & Qt::TabFocus) && placedShowsOrIsAboutTo(*widget, *window))
            return widget;
    }
    return nullptr;
}

bool focusFirstControl(QWidget &part, Qt::FocusReason reason)
{
    QWidget *first = firstControl(part);
    if (first)
        focusControl(*first, reason);
    return first != nullptr;
}

} // namespace quorl
