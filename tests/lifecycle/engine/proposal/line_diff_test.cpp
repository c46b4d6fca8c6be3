#include "lifecycle/engine/proposal/line_diff.h"

#include <gtest/gtest.h>

#include <random>

namespace quorl::testing {
namespace {

using DiffLine = ProposalDocument::DiffLine;
using Kind = DiffLine::Kind;

DiffLine same(std::string text) { return {Kind::same, std::move(text)}; }
DiffLine added(std::string text) { return {Kind::added, std::move(text)}; }
DiffLine removed(std::string text) { return {Kind::removed, std::move(text)}; }

struct DiffCase {
    const char *name;
    std::string oldText;
    std::string newText;
    std::vector<DiffLine> expected;
};

class LineDiffLines : public ::testing::TestWithParam<DiffCase> {};

TEST_P(LineDiffLines, GivesEachLineOnceWithRemovedBeforeAddedOnATie)
{
    const DiffCase &c = GetParam();
    EXPECT_EQ(LineDiff::lines(c.oldText, c.newText), c.expected);
    // Diffed a row at a time, the same lines come out.
    EXPECT_EQ(LineDiff::lines(c.oldText, c.newText, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineDiffLines,
    ::testing::Values(
        DiffCase{"EqualTexts", "a\nb", "a\nb", {same("a"), same("b")}},
        DiffCase{"OneLineReplaced", "a\nb", "a\nc", {same("a"), removed("b"), added("c")}},
        DiffCase{"TieGivesRemovedFirst", "x", "y", {removed("x"), added("y")}},
        DiffCase{"SwappedLines", "a\nb", "b\na", {removed("a"), same("b"), added("a")}},
        DiffCase{"EmptyOldTextIsOneEmptyLine", "", "a", {removed(""), added("a")}},
        DiffCase{"TrailingLineFeedKeepsAnEmptyLine", "a\nb\n", "a\nb", {same("a"), same("b"), removed("")}},
        DiffCase{"CanonicallyEquivalentLinesAreTheSame",
                 "caf\u00e9",
                 "cafe\u0301",
                 {same("caf\u00e9")}},
        DiffCase{"CarriageReturnAndLineFeedStayInOneLine",
                 "a\r\nb",
                 "a\nb",
                 {removed("a\r\nb"), added("a"), added("b")}},
        DiffCase{"EmptyPiecesAreKept", "a\n\n\nb", "a\n\nb", {same("a"), same(""), removed(""), same("b")}}),
    [](const ::testing::TestParamInfo<DiffCase> &info) { return std::string(info.param.name); });

std::vector<DiffLine> sameLines(std::initializer_list<const char *> texts)
{
    std::vector<DiffLine> lines;
    for (const char *text : texts)
        lines.push_back(same(text));
    return lines;
}

std::vector<DiffLine> concat(std::vector<std::vector<DiffLine>> parts)
{
    std::vector<DiffLine> all;
    for (auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct FoldCase {
    const char *name;
    std::vector<DiffLine> diff;
    int context;
    std::vector<DiffLine> expected;
};

class LineDiffFolded : public ::testing::TestWithParam<FoldCase> {};

TEST_P(LineDiffFolded, KeepsTheContextAndFoldsEachOtherRunIntoOneEllipsis)
{
    const FoldCase &c = GetParam();
    EXPECT_EQ(LineDiff::folded(c.diff, c.context), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineDiffFolded,
    ::testing::Values(
        FoldCase{"NoChangeFoldsToNothing", sameLines({"a", "b", "c"}), 1, {}},
        FoldCase{"ChangeInTheMiddle",
                 concat({sameLines({"1", "2", "3", "4", "5"}), {added("x")}, sameLines({"6", "7", "8", "9", "10"})}),
                 1,
                 {same("…"), same("5"), added("x"), same("6"), same("…")}},
        FoldCase{"ChangesTwoApartKeepWhatIsBetween",
                 concat({sameLines({"1"}), {added("x")}, sameLines({"2", "3"}), {added("y")}, sameLines({"4"})}),
                 1,
                 {same("1"), added("x"), same("2"), same("3"), added("y"), same("4")}},
        FoldCase{"ChangesFourApartGetOneEllipsis",
                 concat({{added("x")}, sameLines({"1", "2", "3", "4"}), {added("y")}}),
                 1,
                 {added("x"), same("1"), same("…"), same("4"), added("y")}},
        FoldCase{"ChangesOnTheEdgesGetNoOuterEllipsis",
                 concat({{removed("x")}, sameLines({"1", "2", "3"}), {added("y")}}),
                 1,
                 {removed("x"), same("1"), same("…"), same("3"), added("y")}},
        FoldCase{"ContextZeroKeepsOnlyTheChanges",
                 concat({sameLines({"1", "2"}), {removed("x")}, sameLines({"3"}), {added("y")}, sameLines({"4"})}),
                 0,
                 {same("…"), removed("x"), same("…"), added("y"), same("…")}}),
    [](const ::testing::TestParamInfo<FoldCase> &info) { return std::string(info.param.name); });

TEST(LineDiffFolding, RefusesANegativeContext)
{
    EXPECT_THROW(LineDiff::folded({added("x")}, -1), std::invalid_argument);
}

// Plans drawn from few distinct lines, so they share long runs and many
// ties; the row-at-a-time walk must take every decision the whole table does.
std::string randomPlan(std::mt19937 &random, int lineCount)
{
    static const char *words[] = {"Phase 1", "story a", "story b", "", "tests: x", "gate", "story c"};
    std::uniform_int_distribution<int> pick(0, 6);
    std::string text;
    for (int line = 0; line < lineCount; ++line) {
        if (line > 0)
            text += '\n';
        text += words[pick(random)];
    }
    return text;
}

TEST(LineDiffLargeTexts, RowAtATimeWalkGivesTheTablesLines)
{
    std::mt19937 random(20261219);
    std::uniform_int_distribution<int> length(0, 90);
    for (int round = 0; round < 200; ++round) {
        const std::string oldText = randomPlan(random, length(random));
        const std::string newText = randomPlan(random, length(random));
        const auto whole = LineDiff::lines(oldText, newText);
        for (std::size_t limit : {std::size_t{0}, std::size_t{50}, std::size_t{700}})
            ASSERT_EQ(LineDiff::lines(oldText, newText, limit), whole) << "round " << round << ", limit " << limit;
    }
}

TEST(LineDiffLargeTexts, PlansBeyondTheTableLimitAreDiffedWithoutTheWholeTable)
{
    // 3000 by 3000 lines would be a table of 9 million cells.
    std::mt19937 random(7);
    const std::string oldText = randomPlan(random, 3000);
    std::string newText = oldText;
    newText.insert(newText.find('\n', newText.size() / 2) + 1, "a new line\n");
    const auto diff = LineDiff::lines(oldText, newText);
    ASSERT_EQ(diff.size(), 3001u);
    EXPECT_EQ(std::count_if(diff.begin(), diff.end(), [](const DiffLine &line) { return line.kind == Kind::added; }),
              1);
    EXPECT_EQ(std::count_if(diff.begin(), diff.end(), [](const DiffLine &line) { return line.kind == Kind::removed; }),
              0);
}

} // namespace
} // namespace quorl::testing
