#include "widgets/style/region_keys.h"

#include "widgets/style/focus_place.h"

#include <QApplication>
#include <QShortcut>
#include <QWidget>

namespace quorl {

RegionKeys::RegionKeys(QWidget &window, std::function<std::vector<QWidget *>()> regions)
    : QObject(&window), m_window(window), m_regions(std::move(regions))
{
    for (const auto &[keys, step] : {std::pair{QKeySequence(Qt::Key_F6), 1}, std::pair{QKeySequence(Qt::SHIFT | Qt::Key_F6), -1}}) {
        auto *shortcut = new QShortcut(keys, &window);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step] { move(step); });
    }
}

bool RegionKeys::move(int step)
{
    std::vector<QWidget *> shown;
    for (QWidget *region : m_regions())
        if (region && region->isVisible())
            shown.push_back(region);
    if (shown.empty())
        return false;
    const auto count = int(shown.size());
    // Where the focus stands in no region (the window itself), F6 starts at
    // the first and Shift+F6 at the last.
    int current = step > 0 ? -1 : count;
    const QWidget *focused = QApplication::focusWidget();
    for (int index = 0; index < count; ++index)
        if (focused && (shown[std::size_t(index)] == focused || shown[std::size_t(index)]->isAncestorOf(focused)))
            current = index;
    for (int tried = 1; tried <= count; ++tried) {
        const int next = ((current + step * tried) % count + count) % count;
        if (focusFirstControl(*shown[std::size_t(next)], Qt::ShortcutFocusReason))
            return true;
    }
    return false;
}

} // namespace quorl
