#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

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
    // On a header of the project's colour the ellipsis takes the header's
    // muted colour, which holds against that fill, not the kit's grey.
    void standOn(const QColor &headerMuted);
    // The ellipsis's colour as drawn now.
    QColor shownColour() const;
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Items m_items;
    std::optional<QColor> m_headerMuted;
};

} // namespace quorl::LifecycleParts
