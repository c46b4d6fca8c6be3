#pragma once

#include <QLayout>

#include <optional>
#include <span>
#include <vector>

namespace quorl {

// A row that shares its whole width among its children by weight (1.0
// unless a child sets its own), whatever the children would like; the
// stage bars share a bar among their segments this way.
class WeightedRow final : public QLayout {
    Q_OBJECT
public:
    struct Placement {
        double x;
        double width;
    };

    explicit WeightedRow(double spacing, QWidget *parent = nullptr);
    ~WeightedRow() override;

    // The arithmetic, apart from widgets: where each child goes in a row
    // starting at `left` and `width` wide.
    static std::vector<Placement> place(double left, double width, std::span<const double> weights, double spacing);
    // The width the row asks for: the proposed one when there is one, else
    // the children's ideal widths and the spacing between them.
    static double measuredWidth(std::optional<double> proposed, std::span<const double> idealWidths,
                                double spacing);

    void addWidget(QWidget *widget, double weight);
    // An item that is no widget (a piece its parent draws), at its weight.
    void addItem(QLayoutItem *item, double weight);
    double weight(int index) const;

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect &rect) override;

private:
    struct Child {
        QLayoutItem *item;
        double weight;
    };

    double m_spacing;
    std::vector<Child> m_children;
};

} // namespace quorl
