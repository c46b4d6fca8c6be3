#include "governance/coverage/treemap.h"

#include <gtest/gtest.h>

#include <random>

namespace quorl {
namespace {

CoverageFile treemapFile(std::string path, std::int64_t lines, CoverageStatus status = CoverageStatus::unmanaged)
{
    CoverageFile file;
    file.path = std::move(path);
    file.lines = lines;
    if (status == CoverageStatus::both || status == CoverageStatus::patterns)
        file.patterns = {"/p"};
    if (status == CoverageStatus::both || status == CoverageStatus::principles)
        file.principles = {"/q"};
    return file;
}

std::vector<std::string> treemapChildNames(const TreemapNode &node)
{
    std::vector<std::string> names;
    for (const TreemapNode &child : node.children)
        names.push_back(child.name);
    return names;
}

TEST(TreemapTest, SquarifiesTheWorkedExamplesExactly)
{
    const QRectF wide(0, 0, 100, 50);
    EXPECT_EQ(Treemap::squarify({2, 1, 1}, wide),
              (std::vector<QRectF>{QRectF(0, 0, 50, 50), QRectF(50, 0, 50, 25), QRectF(50, 25, 50, 25)}));
    EXPECT_EQ(Treemap::squarify({1}, wide), std::vector<QRectF>{wide});
    EXPECT_EQ(Treemap::squarify({0, 0}, QRectF(3, 4, 10, 10)),
              (std::vector<QRectF>{QRectF(3, 4, 0, 0), QRectF(3, 4, 0, 0)}));
    EXPECT_TRUE(Treemap::squarify({}, wide).empty());
    EXPECT_EQ(Treemap::squarify({1, 2}, QRectF(0, 0, 0, 10)), (std::vector<QRectF>(2, QRectF(0, 0, 0, 0))));
}

TEST(TreemapTest, SquarifiedRectanglesTileTheirParentWithoutOverlap)
{
    std::mt19937 random(20261219);
    std::uniform_real_distribution<double> size(1, 800);
    std::uniform_int_distribution<int> count(1, 60);
    std::uniform_int_distribution<int> weight(0, 500);
    for (int round = 0; round < 300; ++round) {
        const QRectF rect(size(random) - 400, size(random) - 400, size(random), size(random));
        std::vector<double> weights(std::size_t(count(random)));
        for (double &value : weights)
            value = weight(random) < 50 ? 0.0 : double(weight(random));
        const std::vector<QRectF> placed = Treemap::squarify(weights, rect);
        ASSERT_EQ(placed.size(), weights.size());
        double covered = 0;
        bool anyWeight = false;
        for (std::size_t index = 0; index < placed.size(); ++index) {
            const QRectF &one = placed[index];
            if (weights[index] <= 0) {
                EXPECT_EQ(one.size(), QSizeF(0, 0));
                continue;
            }
            anyWeight = true;
            covered += one.width() * one.height();
            EXPECT_GE(one.left(), rect.left() - 1e-6);
            EXPECT_GE(one.top(), rect.top() - 1e-6);
            EXPECT_LE(one.right(), rect.right() + 1e-6);
            EXPECT_LE(one.bottom(), rect.bottom() + 1e-6);
            for (std::size_t other = 0; other < index; ++other) {
                const QRectF overlap = one.intersected(placed[other]);
                EXPECT_LT(overlap.width() * overlap.height(), 1e-6) << round << ": " << index << " and " << other;
            }
        }
        if (anyWeight) {
            EXPECT_NEAR(covered, rect.width() * rect.height(), 1e-6 * rect.width() * rect.height()) << round;
        }
    }
}

TEST(TreemapTest, TreeOrdersChildrenByLinesThenNameAndWeighsFolderStatus)
{
    const TreemapNode empty = Treemap::tree({}, "");
    EXPECT_TRUE(empty.children.empty());
    EXPECT_EQ(empty.lines, 0);
    EXPECT_EQ(empty.files, 0);
    EXPECT_EQ(empty.status, CoverageStatus::both);

    const TreemapNode pair = Treemap::tree({treemapFile("b/y", 10), treemapFile("a/x", 10)}, "");
    EXPECT_EQ(treemapChildNames(pair), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(pair.files, 2);
    EXPECT_EQ(pair.lines, 20);
    EXPECT_EQ(pair.children[0].path, "a");
    EXPECT_EQ(pair.children[0].children[0].path, "a/x");

    struct Case {
        const char *what;
        std::vector<CoverageFile> files;
        CoverageStatus status;
    };
    const Case cases[] = {
        {"a zero-line file weighs one",
         {treemapFile("d/zero", 0, CoverageStatus::patterns), treemapFile("d/five", 5)},
         CoverageStatus::unmanaged},
        {"a tie goes to the earlier status",
         {treemapFile("d/p", 3, CoverageStatus::principles), treemapFile("d/q", 3, CoverageStatus::patterns)},
         CoverageStatus::patterns},
        {"weights add up per status",
         {treemapFile("d/a", 2, CoverageStatus::both), treemapFile("d/b", 2, CoverageStatus::both),
          treemapFile("d/c", 3)},
         CoverageStatus::both},
    };
    for (const Case &example : cases)
        EXPECT_EQ(Treemap::tree(example.files, "d").status, example.status) << example.what;

    const TreemapNode nested = Treemap::tree(
        {treemapFile("src/app/main.cpp", 4), treemapFile("src/app/main.cpp", 7), treemapFile("src//app/x.h", 1),
         treemapFile("src", 9), treemapFile("srcs/other", 2), treemapFile("src/big", 30)},
        "src");
    EXPECT_EQ(nested.name, "src");
    EXPECT_EQ(treemapChildNames(nested), (std::vector<std::string>{"big", "app"}));
    EXPECT_EQ(nested.children[1].lines, 8) << "a later file with the same path replaces the earlier";
    EXPECT_EQ(nested.children[1].children[0].path, "src/app/main.cpp");
    EXPECT_EQ(Treemap::tree({treemapFile("a/b", 1)}, "a/b").files, 0) << "a root naming a file is empty";
    EXPECT_EQ(Treemap::tree({treemapFile("a/b", 1)}, "zzz").files, 0);
}

TEST(TreemapTest, CellsInsetNestedFoldersAndCollapseSmallOnesButNeverTheRoot)
{
    const TreemapNode root = Treemap::tree(
        {treemapFile("big.txt", 60), treemapFile("lib/a", 20, CoverageStatus::patterns), treemapFile("lib/b", 20),
         treemapFile("tiny/x", 1, CoverageStatus::principles), treemapFile("none", 0)},
        "");
    const std::vector<TreemapCell> laid = Treemap::cells(root, QRectF(0, 0, 101, 100), 1.5, 6);
    std::vector<std::string> paths;
    for (const TreemapCell &cell : laid)
        paths.push_back(cell.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"big.txt", "lib/a", "lib/b", "tiny"}));
    const TreemapCell &tiny = laid.back();
    EXPECT_TRUE(tiny.isDirectory);
    EXPECT_EQ(tiny.status, CoverageStatus::principles);
    EXPECT_EQ(tiny.files, 1);
    // The block keeps the rectangle its parent gave it, not the inset one.
    const std::vector<QRectF> top = Treemap::squarify({60, 40, 1, 0}, QRectF(0, 0, 101, 100));
    EXPECT_EQ(tiny.rect, top[2]);
    const std::vector<QRectF> inLib = Treemap::squarify({20, 20}, top[1].adjusted(1.5, 1.5, -1.5, -1.5));
    EXPECT_EQ(laid[1].rect, inLib[0]);
    EXPECT_FALSE(laid[0].isDirectory);
    EXPECT_EQ(laid[0].lines, 60);

    EXPECT_TRUE(Treemap::cells(root, QRectF(0, 0, 5, 100), 1.5, 6).empty());
    EXPECT_TRUE(Treemap::cells(Treemap::tree({treemapFile("z", 0)}, ""), QRectF(0, 0, 100, 100), 1.5, 6).empty());
}

} // namespace
} // namespace quorl
