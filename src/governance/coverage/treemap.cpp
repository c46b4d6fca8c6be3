#include "governance/coverage/treemap.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace quorl {

namespace {

// The tree while it is built: children found by name.
struct TreemapBuilding {
    std::string path;
    std::string name;
    std::optional<CoverageFile> file;
    std::vector<std::unique_ptr<TreemapBuilding>> children;
    // Keyed by views of the children's own names, which stay put.
    std::unordered_map<std::string_view, TreemapBuilding *> byName;

    TreemapBuilding &child(std::string_view childName, const std::string &childPath)
    {
        if (auto found = byName.find(childName); found != byName.end())
            return *found->second;
        auto made = std::make_unique<TreemapBuilding>();
        made->name = childName;
        made->path = childPath;
        TreemapBuilding &result = *made;
        byName.emplace(result.name, &result);
        children.push_back(std::move(made));
        return result;
    }
};

TreemapNode treemapFinish(TreemapBuilding &building)
{
    TreemapNode node;
    node.path = std::move(building.path);
    node.name = std::move(building.name);
    if (building.file) {
        node.lines = building.file->lines;
        node.files = 1;
        node.status = building.file->status();
        node.file = std::move(building.file);
        return node;
    }
    node.children.reserve(building.children.size());
    for (auto &child : building.children)
        node.children.push_back(treemapFinish(*child));
    std::stable_sort(node.children.begin(), node.children.end(), [](const TreemapNode &a, const TreemapNode &b) {
        return a.lines != b.lines ? a.lines > b.lines : a.name < b.name;
    });
    std::array<std::int64_t, 4> weights{};
    for (const TreemapNode &child : node.children) {
        node.lines += child.lines;
        node.files += child.files;
        weights[std::size_t(child.status)] += std::max<std::int64_t>(child.lines, 1);
    }
    // On equal weights the earlier status wins.
    std::size_t best = 0;
    for (std::size_t index = 1; index < weights.size(); ++index)
        if (weights[index] > weights[best])
            best = index;
    node.status = CoverageStatus(best);
    return node;
}

void treemapVisit(const TreemapNode &node, const QRectF &rect, int depth, double gap, double minimum,
                  std::vector<TreemapCell> &out)
{
    if (node.file) {
        out.push_back({node.path, node.name, rect, node.status, node.file->lines, 1, false});
        return;
    }
    const QRectF inner = depth >= 1 ? rect.adjusted(gap, gap, -gap, -gap) : rect;
    if (minimum <= inner.width() && minimum <= inner.height() && node.lines >= 1) {
        std::vector<double> weights;
        weights.reserve(node.children.size());
        for (const TreemapNode &child : node.children)
            weights.push_back(double(child.lines));
        const std::vector<QRectF> placed = Treemap::squarify(weights, inner);
        for (std::size_t index = 0; index < node.children.size(); ++index)
            if (placed[index].width() > 0 && placed[index].height() > 0)
                treemapVisit(node.children[index], placed[index], depth + 1, gap, minimum, out);
        return;
    }
    if (depth >= 1)
        out.push_back({node.path, node.name, rect, node.status, node.lines, node.files, true});
}

double treemapWorst(double largest, double smallest, double sum, double side)
{
    if (!(sum > 0))
        return std::numeric_limits<double>::infinity();
    const double side2 = side * side;
    const double sum2 = sum * sum;
    return std::max(side2 * largest / sum2, sum2 / (side2 * smallest));
}

// Lays the row along F's shorter side; the last member ends exactly at F's
// edge so rounding never leaves a sliver. `final` fills what is left.
void treemapLayRow(const std::vector<double> &areas, const std::vector<std::size_t> &row, double rowArea, QRectF &free,
                   bool final, std::vector<QRectF> &out)
{
    if (free.width() >= free.height()) {
        const double thickness = final ? free.width() : rowArea / free.height();
        double top = free.top();
        for (std::size_t member = 0; member < row.size(); ++member) {
            const bool last = member + 1 == row.size();
            const double height = last ? free.bottom() - top : areas[row[member]] / thickness;
            out[row[member]] = QRectF(free.left(), top, thickness, height);
            top += height;
        }
        free.setLeft(free.left() + thickness);
    } else {
        const double thickness = final ? free.height() : rowArea / free.width();
        double left = free.left();
        for (std::size_t member = 0; member < row.size(); ++member) {
            const bool last = member + 1 == row.size();
            const double width = last ? free.right() - left : areas[row[member]] / thickness;
            out[row[member]] = QRectF(left, free.top(), width, thickness);
            left += width;
        }
        free.setTop(free.top() + thickness);
    }
}

} // namespace

std::vector<std::string> Treemap::components(const std::string &path)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start)
            pieces.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

TreemapNode Treemap::tree(const std::vector<CoverageFile> &files, const std::string &root)
{
    TreemapBuilding top;
    top.path = root;
    const std::vector<std::string> rootPieces = components(root);
    top.name = rootPieces.empty() ? std::string() : rootPieces.back();
    const std::string prefix = root.empty() ? std::string() : root + "/";
    for (const CoverageFile &file : files) {
        if (!file.path.starts_with(prefix))
            continue;
        const std::string_view rest = std::string_view(file.path).substr(prefix.size());
        TreemapBuilding *node = &top;
        std::string path = prefix;
        bool first = true;
        for (std::size_t start = 0; start <= rest.size();) {
            const std::size_t end = std::min(rest.find('/', start), rest.size());
            if (end > start) {
                const std::string_view piece = rest.substr(start, end - start);
                if (!first)
                    path += '/';
                path += piece;
                first = false;
                node = &node->child(piece, path);
            }
            start = end + 1;
        }
        if (node != &top)
            node->file = file;
    }
    return treemapFinish(top);
}

std::vector<TreemapCell> Treemap::cells(const TreemapNode &root, const QRectF &rect, double gap, double minimum)
{
    std::vector<TreemapCell> out;
    treemapVisit(root, rect, 0, gap, minimum, out);
    return out;
}

std::vector<QRectF> Treemap::squarify(const std::vector<double> &weights, const QRectF &rect)
{
    std::vector<QRectF> out(weights.size(), QRectF(rect.topLeft(), QSizeF(0, 0)));
    if (weights.empty())
        return out;
    const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
    if (!(total > 0) || !(rect.width() > 0) || !(rect.height() > 0))
        return out;
    std::vector<std::size_t> order;
    for (std::size_t index = 0; index < weights.size(); ++index)
        if (weights[index] > 0)
            order.push_back(index);
    std::stable_sort(order.begin(), order.end(),
                     [&weights](std::size_t a, std::size_t b) { return weights[a] > weights[b]; });
    const double scale = rect.width() * rect.height() / total;
    std::vector<double> areas(weights.size(), 0.0);
    for (std::size_t index : order)
        areas[index] = weights[index] * scale;

    QRectF free = rect;
    std::vector<std::size_t> row;
    double rowArea = 0;
    double rowLargest = 0;
    double rowSmallest = 0;
    for (std::size_t index : order) {
        const double side = std::min(free.width(), free.height());
        const double area = areas[index];
        if (row.empty()) {
            row.push_back(index);
            rowArea = rowLargest = rowSmallest = area;
            continue;
        }
        const double grown = treemapWorst(std::max(rowLargest, area), std::min(rowSmallest, area), rowArea + area, side);
        if (grown <= treemapWorst(rowLargest, rowSmallest, rowArea, side)) {
            row.push_back(index);
            rowArea += area;
            rowLargest = std::max(rowLargest, area);
            rowSmallest = std::min(rowSmallest, area);
        } else {
            treemapLayRow(areas, row, rowArea, free, false, out);
            row = {index};
            rowArea = rowLargest = rowSmallest = area;
        }
    }
    treemapLayRow(areas, row, rowArea, free, true, out);
    return out;
}

} // namespace quorl
