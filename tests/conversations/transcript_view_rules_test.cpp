#include "conversations/transcript/transcript_control_layout.h"
#include "conversations/transcript/transcript_follow.h"
#include "conversations/transcript/transcript_update_plan.h"

#include <gtest/gtest.h>

#include <QString>

namespace quorl {
namespace {

TranscriptEntry viewEntry(std::string id, std::string role, std::string text = "text")
{
    TranscriptEntry made;
    made.id = std::move(id);
    made.role = std::move(role);
    made.text = std::move(text);
    return made;
}

TranscriptEntry toolCall(std::string id, std::string name)
{
    TranscriptEntry made = viewEntry(id, "Tool");
    made.tool = TranscriptTool{std::move(name), JSONValue(), {}, id};
    return made;
}

TEST(TranscriptFollow, ReadingColumnAndTail)
{
    const struct {
        double width;
        double inset;
    } insets[] = {{1000, 40}, {900, 24}, {968, 24}, {969, 24.5}, {1100, 90}, {0, 24}};
    for (const auto &test : insets)
        EXPECT_DOUBLE_EQ(TranscriptFollow::horizontalInset(test.width), test.inset) << test.width;

    EXPECT_TRUE(TranscriptFollow::isNearTail(960, 1000));
    EXPECT_TRUE(TranscriptFollow::isNearTail(1000, 1000));
    EXPECT_FALSE(TranscriptFollow::isNearTail(959.5, 1000));
}

TEST(TranscriptFollow, ScrollStepsOfThePinStateMachine)
{
    using TranscriptFollow::ScrollState;
    using TranscriptFollow::Step;
    const struct {
        const char *name;
        ScrollState state;
        Step step;
    } cases[] = {
        {"unmoved origin", {false, false, false, false, true, true}, Step::nothing},
        {"the view's own tail scroll", {true, true, false, false, true, true}, Step::nothing},
        {"document mode never follows", {true, false, true, false, true, true}, Step::nothing},
        {"document mode ignores the person", {true, false, true, true, true, true}, Step::nothing},
        {"growth while pinned", {true, false, false, false, true, true}, Step::scrollToTail},
        {"growth while pinned with a selection", {true, false, false, false, true, false}, Step::nothing},
        {"growth while not pinned", {true, false, false, false, false, true}, Step::nothing},
        {"the person scrolls", {true, false, false, true, true, true}, Step::repin},
        {"the person scrolls with a selection", {true, false, false, true, false, false}, Step::repin},
    };
    for (const auto &test : cases)
        EXPECT_EQ(TranscriptFollow::afterScroll(test.state), test.step) << test.name;

    EXPECT_TRUE(TranscriptFollow::keepsTailOnResize(true, false, true));
    EXPECT_FALSE(TranscriptFollow::keepsTailOnResize(false, false, true));
    EXPECT_FALSE(TranscriptFollow::keepsTailOnResize(true, true, true));
    EXPECT_FALSE(TranscriptFollow::keepsTailOnResize(true, false, false));
}

TEST(TranscriptUpdatePlan, KeptPrefixStopsAtTheFirstChangedLook)
{
    TranscriptEntry line = viewEntry("l", "You");
    line.line = TranscriptLine{"Brief", "the whole brief"};
    const TranscriptEntries before{viewEntry("a", "You"), toolCall("t", "Bash"), line, viewEntry("z", "Assistant")};
    const auto closed = [](const std::string &) { return false; };
    const auto openTool = [](const std::string &id) { return id == "t"; };
    const auto openLine = [](const std::string &id) { return id == "l"; };
    const auto openAnswer = [](const std::string &id) { return id == "z"; };

    TranscriptEntries grown = before;
    grown.back().text += " and more";
    TranscriptEntries appended = before;
    appended.push_back(viewEntry("n", "You"));

    const struct {
        const char *name;
        TranscriptEntries after;
        TranscriptUpdatePlan::OpenTest isOpen;
        bool media;
        std::size_t kept;
    } cases[] = {
        {"equal", before, closed, false, 4},
        {"appended", appended, closed, false, 4},
        {"last grows", grown, closed, false, 3},
        {"activity opens", before, openTool, false, 1},
        {"a row with a line opens", before, openLine, false, 2},
        {"a plain reply's open state does not count", before, openAnswer, false, 4},
        {"media changed", before, closed, true, 0},
        {"shorter", TranscriptEntries(before.begin(), before.begin() + 2), closed, false, 2},
    };
    for (const auto &test : cases)
        EXPECT_EQ(TranscriptUpdatePlan::keptPrefix(sharedEntries(before), sharedEntries(test.after), closed, test.isOpen,
                                                   test.media),
                  test.kept)
            << test.name;

    // A question row's look follows its open state only with a line.
    TranscriptEntry question = toolCall("q", "AskUserQuestion");
    EXPECT_FALSE(TranscriptUpdatePlan::looksOpenDependent(question));
    question.line = TranscriptLine{"Asked", "body"};
    EXPECT_TRUE(TranscriptUpdatePlan::looksOpenDependent(question));
}

TEST(TranscriptUpdatePlan, ScrollPlanTable)
{
    using TranscriptUpdatePlan::ScrollPlan;
    using TranscriptUpdatePlan::ScrollSituation;
    const struct {
        const char *name;
        ScrollSituation situation;
        ScrollPlan plan;
    } rows[] = {
        {"document, no restyle", {true, false, true, false, false}, {false, false}},
        {"document, restyle", {true, false, true, true, false}, {false, true}},
        {"conversation, empty text", {false, true, false, true, false}, {true, false}},
        {"following, no restyle", {false, false, true, false, false}, {true, false}},
        {"following, media only", {false, false, true, true, true}, {true, false}},
        {"following, expansion", {false, false, true, true, false}, {true, true}},
        {"not following, no restyle", {false, false, false, false, false}, {false, false}},
        {"not following, restyle", {false, false, false, true, true}, {false, true}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(TranscriptUpdatePlan::plan(row.situation), row.plan) << row.name;
}

TEST(TranscriptUpdatePlan, RemapThroughPrefixMiddleAndSuffix)
{
    const QString before = QStringLiteral("Hello wide world!");
    const QString after = QStringLiteral("Hello big round world!");
    const TranscriptUpdatePlan::TextComparison text = TranscriptUpdatePlan::compare(before, after);
    EXPECT_EQ(text, (TranscriptUpdatePlan::TextComparison{6, 7, 17, 22}));
    EXPECT_EQ(TranscriptUpdatePlan::compare(u"aaa", u"aaaa"), (TranscriptUpdatePlan::TextComparison{3, 0, 3, 4}));

    // Entry "a" (10 characters) stays; "b" changes as above; "gone" goes.
    const TranscriptEntries old{viewEntry("a", "You"), viewEntry("b", "Assistant"), viewEntry("gone", "Assistant")};
    const std::vector<int> oldLengths{10, 17, 5};
    const TranscriptEntries now{viewEntry("a", "You"), viewEntry("b", "Assistant"), viewEntry("e", "Assistant")};
    const std::vector<int> newLengths{10, 22, 0};
    const TranscriptUpdatePlan::Remap remap(sharedEntries(old), oldLengths, sharedEntries(now), newLengths, {{"b", text}});
    const struct {
        const char *name;
        int index;
        std::optional<int> mapped;
    } cases[] = {
        {"unchanged entry", 3, 3},
        {"common prefix", 10 + 4, 10 + 4},
        {"prefix end", 10 + 6, 10 + 6},
        {"changed middle keeps its offset", 10 + 8, 10 + 8},
        {"changed middle goes no further than the new middle", 10 + 9, 10 + 9},
        {"common suffix moves by the growth", 10 + 12, 10 + 17},
        {"last character", 10 + 16, 10 + 21},
        {"entry gone", 29, std::nullopt},
        {"beyond the end belongs to the last entry", 100, std::nullopt},
    };
    for (const auto &test : cases)
        EXPECT_EQ(remap(test.index), test.mapped) << test.name;

    // A middle that shrinks caps a position in it at the new middle's end.
    const auto shrunk = TranscriptUpdatePlan::compare(u"abcdefghij", u"abXij");
    const TranscriptUpdatePlan::Remap narrow(sharedEntries({viewEntry("a", "You")}), {10},
                                             sharedEntries({viewEntry("a", "You")}), {5}, {{"a", shrunk}});
    EXPECT_EQ(narrow(6), 3);
    EXPECT_EQ(narrow(1), 1);

    // An entry that renders empty: its start, never before it or below 0.
    const SharedTranscriptEntries pair = sharedEntries({viewEntry("a", "You"), viewEntry("b", "You")});
    const TranscriptUpdatePlan::Remap empty(pair, {4, 4}, pair, {0, 0}, {});
    EXPECT_EQ(empty(2), 0);
    EXPECT_EQ(empty(6), 0);
    const TranscriptUpdatePlan::Remap secondEmpty(pair, {4, 4}, pair, {4, 0}, {});
    EXPECT_EQ(secondEmpty(6), 4);
    EXPECT_EQ(TranscriptUpdatePlan::Remap({}, {}, sharedEntries(now), newLengths, {})(0), std::nullopt);
}

TEST(TranscriptControlLayout, ColumnPlacement)
{
    const QRectF box(100, 500, 600, 300);
    TranscriptEntry person = viewEntry("p", "You");
    TranscriptEntry agent = viewEntry("a", "Assistant");
    TranscriptEntry brief = viewEntry("b", "You");
    brief.line = TranscriptLine{"Brief", "body"};
    using TranscriptControlLayout::MessageColumn;
    const struct {
        const char *name;
        TranscriptEntry entry;
        QRectF box;
        double visibleTop;
        bool history;
        MessageColumn column;
    } cases[] = {
        {"the person's message, left", person, box, 0, false, {66, 504, 52}},
        {"an agent's message, right", agent, box, 0, false, {706, 504, 52}},
        {"a row with a line, right", brief, box, 0, true, {706, 504, 78}},
        {"sticky while scrolled past the top", agent, box, 600, false, {706, 604, 52}},
        {"stops d above the bottom", agent, box, 790, false, {706, 748, 52}},
        {"stops d above the bottom with history", agent, box, 790, true, {706, 722, 78}},
        {"a short message keeps its top", agent, QRectF(100, 500, 600, 40), 520, false, {706, 504, 52}},
    };
    for (const auto &test : cases)
        EXPECT_EQ(TranscriptControlLayout::messageColumn(test.entry, test.box, test.visibleTop, test.history),
                  test.column)
            << test.name;

    EXPECT_EQ(TranscriptControlLayout::copyCodeFrame(box), QRectF(632, 507, 60, 22));
    EXPECT_EQ(TranscriptControlLayout::runCodeFrame(box), QRectF(570, 507, 56, 22));
}

TEST(TranscriptControlLayout, WhichRowsGetWhichControls)
{
    TranscriptEntry withCheckpoint = viewEntry("a", "Assistant");
    withCheckpoint.checkpoint = TranscriptCheckpoint{"a", std::nullopt, TranscriptCheckpoint::Unit::message};
    const TranscriptEntry interrupted = viewEntry("i", "Interrupted");
    const TranscriptEntry interruptedTool = viewEntry("j", "Interrupted during a tool call");
    const TranscriptEntry activity = toolCall("t", "Bash");
    const TranscriptCode shell("ls -la", "bash");
    const TranscriptCode swift("let a = 1", "swift");

    const struct {
        const char *name;
        TranscriptEntry entry;
        bool documentMode;
        bool historySet;
        bool message;
        bool history;
        bool none;
    } rows[] = {
        {"agent message with a checkpoint", withCheckpoint, false, true, true, true, false},
        {"checkpoint without a history action", withCheckpoint, false, false, true, false, false},
        {"document mode", withCheckpoint, true, true, false, true, false},
        {"activity row", activity, false, true, false, false, false},
        {"interruption", interrupted, false, true, false, false, true},
        {"interruption during a tool call", interruptedTool, false, true, false, false, true},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(TranscriptControlLayout::hasMessageControls(row.entry, row.documentMode), row.message) << row.name;
        EXPECT_EQ(TranscriptControlLayout::hasHistoryButton(row.entry, row.historySet), row.history) << row.name;
        EXPECT_EQ(TranscriptControlLayout::hasNoControls(row.entry), row.none) << row.name;
    }

    EXPECT_EQ(TranscriptControlLayout::runCommand(withCheckpoint, shell, true), "ls -la");
    EXPECT_EQ(TranscriptControlLayout::runCommand(withCheckpoint, shell, false), std::nullopt);
    EXPECT_EQ(TranscriptControlLayout::runCommand(withCheckpoint, swift, true), std::nullopt);
    EXPECT_EQ(TranscriptControlLayout::runCommand(activity, shell, true), std::nullopt);
    EXPECT_EQ(TranscriptControlLayout::runCommand(interrupted, shell, true), std::nullopt);
}

} // namespace
} // namespace quorl
