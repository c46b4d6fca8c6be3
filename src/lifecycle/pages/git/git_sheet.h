#pragma once

#include <QWidget>

#include <functional>

namespace quorl {

// The frame of the Git page's 850 × 600 diff sheets: the page's canvas
// behind them, and Escape or "Done" running `close`.
class GitSheet : public QWidget {
    Q_OBJECT

public:
    explicit GitSheet(std::function<void()> close, QWidget *parent = nullptr);

    void dismiss();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_close;
};

} // namespace quorl
