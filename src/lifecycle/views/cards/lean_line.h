#pragma once

#include <QWidget>

namespace quorl {

struct LeanStory;

namespace LifecycleParts {

// A lean story row drawn on one line: a story as its lean card, an item
// still in planning as its title, the waiting input, its one stage pill
// and its time, on the lean card surface.
class LeanLine final : public QWidget {
    Q_OBJECT
public:
    explicit LeanLine(const LeanStory &story, QWidget *parent = nullptr);
};

} // namespace LifecycleParts

} // namespace quorl
