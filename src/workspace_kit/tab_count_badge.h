#pragma once

#include "lifecycle/engine/tab_count.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QPainter;

namespace quorl {

// What a section's badge shows: the live number in amber, else the total in
// a warm grey, else nothing.
struct TabCountShown {
    long long number = 0;
    bool live = false;
    bool operator==(const TabCountShown &) const = default;
};
std::optional<TabCountShown> tabCountShown(const std::optional<TabCount> &count, bool greyOnly);

// The number in the person's locale, digits grouped.
QString tabCountText(long long number);
QSizeF tabCountBadgeSize(const TabCountShown &shown);
// The capsule's colour under its white figures.
QColor tabCountBadgeFill(const TabCountShown &shown);
void paintTabCountBadge(QPainter &painter, const QPointF &topLeft, const TabCountShown &shown);

// The small count capsule of the section tabs and the header's buttons;
// nothing at all when there is nothing to show.
class TabCountBadge final : public QWidget {
    Q_OBJECT
public:
    TabCountBadge(std::optional<TabCount> count, bool greyOnly, QWidget *parent = nullptr);

    std::optional<TabCountShown> shown() const { return m_shown; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<TabCountShown> m_shown;
};

} // namespace quorl
