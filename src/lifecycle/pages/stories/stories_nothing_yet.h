#pragma once

#include <QWidget>

#include <functional>

namespace quorl {

// What the Stories page shows while no story stands outside an epic and
// nothing is searched: a muted list symbol, "Nothing yet" and the way to
// Planning, where stories come from.
class StoriesNothingYet final : public QWidget {
    Q_OBJECT
public:
    static constexpr double inset = 76.8;
    static constexpr double spacing = 14.4;

    explicit StoriesNothingYet(std::function<void()> openPlanning, QWidget *parent = nullptr);
};

} // namespace quorl
