#pragma once

#include "governance/coverage/treemap.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

namespace quorl {

// Paints laid-out treemap cells: status fills with a one-point seam between
// neighbours and the hover and selection outlines. No text in the cells.
class TreemapCanvas final : public QWidget {
    Q_OBJECT
public:
    explicit TreemapCanvas(QWidget *parent = nullptr);

    void draw(std::vector<TreemapCell> cells, std::optional<std::string> hovered, std::optional<std::string> selected);
    const std::vector<TreemapCell> &cells() const { return m_cells; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<TreemapCell> m_cells;
    std::optional<std::string> m_hovered;
    std::optional<std::string> m_selected;
};

} // namespace quorl
