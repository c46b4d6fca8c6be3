#pragma once

#include "governance/coverage/treemap.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainter;
class QPalette;

namespace quorl {

// The cells' fills in one palette: each status's tone, paler for a folder.
struct TreemapFills {
    std::array<QColor, 2 * allCoverageStatuses.size()> colours;

    static TreemapFills of(const QPalette &palette);
    const QColor &of(const TreemapCell &cell) const;
    bool operator==(const TreemapFills &) const = default;
};

// The cells' fills painted once into an image: the fills of a big map take
// longer than a frame to paint, so the image is made off the main thread
// along with the cells, and a paint only copies it.
struct TreemapPicture {
    QImage image;
    TreemapFills fills;
};

// Paints laid-out treemap cells: status fills with a one-point seam between
// neighbours and the hover and selection outlines. No text in the cells.
class TreemapCanvas final : public QWidget {
    Q_OBJECT
public:
    explicit TreemapCanvas(QWidget *parent = nullptr);

    // `picture`: the cells' fills as `picture(cells, ...)` made them, or none.
    void draw(std::vector<TreemapCell> cells, std::optional<std::string> hovered, std::optional<std::string> selected,
              TreemapPicture picture = {});
    // The same cells with other outlines.
    void outline(std::optional<std::string> hovered, std::optional<std::string> selected);
    const std::vector<TreemapCell> &cells() const { return *m_cells; }
    // The cells shown, for whatever else keeps them while they show.
    const std::shared_ptr<const std::vector<TreemapCell>> &sharedCells() const { return m_cells; }

    // From this many cells on, the cells and picture let go are freed off
    // the main thread: a big map's take longer than a frame to free.
    static constexpr std::size_t offThreadRelease = 2'000;

    // Safe on any thread. A canvas of `size` on a screen of `ratio` device
    // pixels to a point shows it in place of painting each fill, while its
    // palette's fills are still `fills`.
    static TreemapPicture picture(const std::vector<TreemapCell> &cells, QSizeF size, qreal ratio,
                                  const TreemapFills &fills);
    // Whether the last paint copied its picture rather than painting each
    // cell.
    bool paintedPicture() const { return m_paintedPicture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool pictureFits() const;
    static void paintFills(QPainter &painter, const std::vector<TreemapCell> &cells, const TreemapFills &fills);

    std::shared_ptr<const std::vector<TreemapCell>> m_cells;
    TreemapPicture m_picture;
    std::optional<std::string> m_hovered;
    std::optional<std::string> m_selected;
    bool m_paintedPicture = false;
};

} // namespace quorl
