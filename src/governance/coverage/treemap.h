#pragma once

#include "governance/coverage/coverage_scan.h"

#include <QRectF>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// One folder or file of a scan's tree below a root folder.
struct TreemapNode {
    std::string path;
    std::string name;
    std::int64_t lines = 0;
    std::int64_t files = 0;
    std::optional<CoverageFile> file;
    // Lines descending, then names ascending.
    std::vector<TreemapNode> children;
    CoverageStatus status = CoverageStatus::both;
};

// One drawn rectangle: a file, or a folder too small to open up.
struct TreemapCell {
    std::string path;
    std::string name;
    QRectF rect;
    CoverageStatus status = CoverageStatus::both;
    std::int64_t lines = 0;
    std::int64_t files = 0;
    bool isDirectory = false;
    bool operator==(const TreemapCell &) const = default;
};

// The squarified treemap of a scan, recomputed on every redraw; pure.
namespace Treemap {

// The "/"-separated components of a path, empty pieces dropped, each with
// the bytes it has on disk.
std::vector<std::string> components(const std::string &path);
// The files below `root` ("" for the whole project) as a folder tree whose
// folders take the status that weighs most by lines.
TreemapNode tree(const std::vector<CoverageFile> &files, const std::string &root);
// Depth first; the root itself is never one block.
std::vector<TreemapCell> cells(const TreemapNode &root, const QRectF &rect, double gap, double minimum);
// One rectangle per weight, in the weights' order, tiling `rect`.
std::vector<QRectF> squarify(const std::vector<double> &weights, const QRectF &rect);

} // namespace Treemap

} // namespace quorl
