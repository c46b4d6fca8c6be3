#pragma once

#include <QAbstractButton>

#include <functional>

class QMenu;

namespace quorl::LifecycleParts {

// The more-actions button: an ellipsis in a 24 × 24 square, without a
// bezel or a menu arrow, that opens the caller's menu items. Its label is
// its tooltip and accessible name, never drawn.
class MoreMenu final : public QAbstractButton {
    Q_OBJECT
public:
    using Items = std::function<void(QMenu &menu)>;

    MoreMenu(const QString &label, Items items, QWidget *parent = nullptr);

    // The menu as it would open now, for tests and the context menu alike.
    void fill(QMenu &menu) const;
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Items m_items;
};

} // namespace quorl::LifecycleParts
