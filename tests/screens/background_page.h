#pragma once

#include <QWidget>

namespace quorl::testing {

// A page on the lifecycle palette's background, as the workspace's pages
// draw behind their parts.
class BackgroundPage final : public QWidget {
public:
    BackgroundPage();

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorl::testing
