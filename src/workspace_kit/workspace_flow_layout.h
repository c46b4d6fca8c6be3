#pragma once

#include <QLayout>

#include <vector>

namespace quorl {

// Children left to right, wrapping like words; `spacing` is both the gap on
// a line and the gap between lines. Nothing carries over from measuring to
// placing.
class WorkspaceFlowLayout final : public QLayout {
    Q_OBJECT
public:
    explicit WorkspaceFlowLayout(double spacing, QWidget *parent = nullptr);
    ~WorkspaceFlowLayout() override;

    // The width lines wrap at when the caller proposes none.
    static constexpr double openWidth = 600;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    std::vector<QSizeF> measure(double width) const;

    double m_spacing;
    std::vector<QLayoutItem *> m_items;
};

} // namespace quorl
