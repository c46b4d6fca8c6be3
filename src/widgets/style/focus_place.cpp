#include "widgets/style/focus_place.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace quorl {

namespace {

std::vector<QWidget *> placedControls(const QWidget &part)
{
    std::vector<QWidget *> controls;
    for (QWidget *widget : part.findChildren<QWidget *>())
        if ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && widget->isEnabled()
            && widget->isVisibleTo(&part))
            controls.push_back(widget);
    return controls;
}

} // namespace

std::optional<int> focusedPlace(const QWidget &part)
{
    const std::vector<QWidget *> controls = placedControls(part);
    const auto focused = std::find(controls.begin(), controls.end(), QApplication::focusWidget());
    if (focused == controls.end())
        return std::nullopt;
    return int(focused - controls.begin());
}

void focusAtPlace(QWidget &part, int place)
{
    const std::vector<QWidget *> controls = placedControls(part);
    if (controls.empty())
        return;
    controls[std::size_t(std::clamp(place, 0, int(controls.size()) - 1))]->setFocus(Qt::OtherFocusReason);
}

} // namespace quorl
