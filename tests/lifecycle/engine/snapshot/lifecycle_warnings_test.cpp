#include "lifecycle/engine/snapshot/lifecycle_warnings.h"

#include "record/operations/finding_operations.h"
#include "record/queries/history_queries.h"
#include "record/store_session.h"
#include "work_record_fixture.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using Warning = LifecycleWarnings::Warning;
using MainCommit = LifecycleWarnings::MainCommit;

const Date warningsBase = Date(std::chrono::seconds(1'800'000'000));

Date at(int minute)
{
    return warningsBase + std::chrono::minutes(minute);
}

Item item(std::optional<Resolution> resolution)
{
    return Item("Pay", "", ItemPriority::normal, 0, ItemSourceKind::person, 1, std::nullopt, std::nullopt, resolution,
                std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                false, PrototypeWish::optional);
}

Subtask subtask(const Item &story, std::int64_t position, const std::string &what)
{
    return Subtask(story.id, position, what, std::nullopt, "", "", false);
}

Show show(const Item &story, std::optional<QUuid> subtaskID, const std::string &commit, int minute,
          std::optional<ShowVerdict> verdict)
{
    return Show(story.id, subtaskID, QUuid::createUuid(), QUuid::createUuid(), commit, "the page", std::nullopt,
                at(minute), verdict);
}

Event warning(const QUuid &subject, std::optional<std::string> detail, std::optional<std::string> commit = {})
{
    return Event(warningsBase, EventKind::warning, EventSubjectKind::story, subject, std::nullopt, std::move(commit),
                 std::move(detail));
}

ProjectTest projectTest()
{
    return ProjectTest("suite", "unit", "make", std::nullopt, TestStatus::discovered, std::nullopt, std::nullopt,
                       std::nullopt, std::nullopt, std::nullopt);
}

std::string moved(const std::string &name, const std::string &from, const std::string &to)
{
    return "Approved \u2018" + name + "\u2019 on " + from + "; the commit has moved to " + to
           + " and the developer has not said whether it needs another look.";
}

TEST(LifecycleWarningsTest, BuildWithoutTestsWarnsOnceForStories)
{
    const Item story = item(Resolution::story);
    const std::string detail = "Build started with no test set.";
    EXPECT_EQ(LifecycleWarnings::buildStarted(story, {}, {}),
              (Warning{EventSubjectKind::story, story.id, detail, std::nullopt}));
    EXPECT_EQ(LifecycleWarnings::buildStarted(story, {projectTest()}, {}), std::nullopt);
    // Raised already, even when the event was about one of its subtasks.
    EXPECT_EQ(LifecycleWarnings::buildStarted(story, {}, {warning(QUuid::createUuid(), detail)}), std::nullopt);
    EXPECT_NE(LifecycleWarnings::buildStarted(story, {}, {warning(story.id, std::nullopt)}), std::nullopt);
    for (const auto resolution : {std::optional(Resolution::planned), std::optional(Resolution::wontDo),
                                  std::optional<Resolution>()}) {
        const Item other = item(resolution);
        EXPECT_EQ(LifecycleWarnings::buildStarted(other, {}, {}), std::nullopt);
        const Subtask part = subtask(other, 0, "Form");
        EXPECT_TRUE(LifecycleWarnings::approvedShowMoved(other, {part},
                                                         {show(other, part.id, "aaaaaaa1", 0, ShowVerdict::approved)},
                                                         "bbbbbbb2", {})
                        .empty());
    }
}

TEST(LifecycleWarningsTest, MovedSignOffsWarnPerScopeInPositionOrder)
{
    const Item story = item(Resolution::story);
    const Subtask later = subtask(story, 2, "Receipt");
    const Subtask earlier = subtask(story, 1, "Form");
    const std::vector<Show> shows{
        show(story, later.id, "1111111aaa", 0, ShowVerdict::directionRight),
        show(story, earlier.id, "2222222bbb", 1, ShowVerdict::approved),
        show(story, std::nullopt, "333", 2, ShowVerdict::approved),
    };
    const std::vector<Warning> warnings
        = LifecycleWarnings::approvedShowMoved(story, {later, earlier}, shows, "9f8e7d6c5", {});
    EXPECT_EQ(warnings, (std::vector<Warning>{
                            {EventSubjectKind::story, story.id, moved("Form", "2222222", "9f8e7d6"), "9f8e7d6c5"},
                            {EventSubjectKind::story, story.id, moved("Receipt", "1111111", "9f8e7d6"), "9f8e7d6c5"},
                            {EventSubjectKind::story, story.id, moved("the whole story", "333", "9f8e7d6"),
                             "9f8e7d6c5"},
                        }));
    // Asked again with the same prefixes nothing new is raised; with
    // another head prefix each scope warns again.
    std::vector<Event> already;
    for (const Warning &each : warnings)
        already.push_back(warning(story.id, each.detail));
    EXPECT_TRUE(LifecycleWarnings::approvedShowMoved(story, {later, earlier}, shows, "9f8e7d6ff", already).empty());
    EXPECT_EQ(LifecycleWarnings::approvedShowMoved(story, {later, earlier}, shows, "abc", already).size(), 3u);
}

TEST(LifecycleWarningsTest, OnlyALiveSignedOffLatestShowAwayFromHeadWarns)
{
    const Item story = item(Resolution::story);
    Subtask part = subtask(story, 0, "Form");
    Subtask gone = subtask(story, 1, "Gone");
    gone.deletedAt = warningsBase;
    Show reopened = show(story, part.id, "aaaaaaa", 5, ShowVerdict::approved);
    reopened.reopenedAt = at(6);
    Show deleted = show(story, part.id, "ccccccc", 9, ShowVerdict::sentBack);
    deleted.deletedAt = at(10);
    struct Case {
        const char *name;
        std::vector<Show> shows;
        std::size_t warnings;
    };
    const Case cases[] = {
        {"approved then unjudged", {show(story, part.id, "a1", 0, ShowVerdict::approved),
                                    show(story, part.id, "a2", 1, std::nullopt)}, 0},
        {"approved then sent back", {show(story, part.id, "a1", 0, ShowVerdict::approved),
                                     show(story, part.id, "a2", 1, ShowVerdict::sentBack)}, 0},
        {"approved then redirected", {show(story, part.id, "a1", 0, ShowVerdict::approved),
                                      show(story, part.id, "a2", 1, ShowVerdict::redirect)}, 0},
        // Of two shows at one time the first given stays the latest.
        {"same time, approved first", {show(story, part.id, "a1", 0, ShowVerdict::approved),
                                       show(story, part.id, "a2", 0, ShowVerdict::sentBack)}, 1},
        {"same time, sent back first", {show(story, part.id, "a1", 0, ShowVerdict::sentBack),
                                        show(story, part.id, "a2", 0, ShowVerdict::approved)}, 0},
        {"reopened", {reopened}, 0},
        {"at head", {show(story, part.id, "head", 0, ShowVerdict::approved)}, 0},
        {"later show deleted", {show(story, part.id, "a1", 0, ShowVerdict::approved), deleted}, 1},
        {"deleted subtask", {show(story, gone.id, "a1", 0, ShowVerdict::approved)}, 0},
        {"unknown subtask", {show(story, QUuid::createUuid(), "a1", 0, ShowVerdict::approved)}, 0},
    };
    for (const Case &each : cases)
        EXPECT_EQ(LifecycleWarnings::approvedShowMoved(story, {part, gone}, each.shows, "head", {}).size(),
                  each.warnings)
            << each.name;
}

TEST(LifecycleWarningsTest, ChangesOnMainSkipRecordedAndWarnedCommits)
{
    const QUuid project = QUuid::createUuid();
    const std::vector<MainCommit> commits{
        {"1a2b3c4d5e", "Fix typo in README"},
        {"recorded00", "Merge story"},
        {"warned0000", "Tidy"},
        {"0f0f0f0f0f", "\n  Bump\t\n\n   the version  \n"},
        {"eeeeeeeeee", ""},
    };
    const std::vector<Warning> warnings = LifecycleWarnings::changeOnMain(
        commits, {"recorded00"}, project, {warning(project, "anything at all", "warned0000")});
    EXPECT_EQ(warnings, (std::vector<Warning>{
                            {EventSubjectKind::queue, project,
                             "A change on main outside a story: 1a2b3c4 \u2018Fix typo in README\u2019.", "1a2b3c4d5e"},
                            {EventSubjectKind::queue, project,
                             "A change on main outside a story: 0f0f0f0 \u2018Bump the version\u2019.", "0f0f0f0f0f"},
                            {EventSubjectKind::queue, project, "A change on main outside a story: eeeeeee \u2018\u2019.",
                             "eeeeeeeeee"},
                        }));
}

TEST(LifecycleWarningsTest, MainCommitsParseGitLines)
{
    const std::pair<std::string, std::vector<MainCommit>> cases[] = {
        {"aaa\x1f" "First\r\nbbb\x1f" "Second", {{"aaa", "First"}, {"bbb", "Second"}}},
        {"aaa\x1f" "One\u2028bbb\x1f" "Two\u2029ccc\x1f" "Three\u0085ddd\x1f" "Four",
         {{"aaa", "One"}, {"bbb", "Two"}, {"ccc", "Three"}, {"ddd", "Four"}}},
        {"  aaa  ", {{"aaa", ""}}},
        {"aaa\x1f", {{"aaa", ""}}},
        {"\x1f" "no hash\nbbb\x1f" "kept", {{"bbb", "kept"}}},
        {" \t\x1f" "blank hash", {}},
        {"\u00A0aaa\t\x1f" "  spaced subject  ", {{"aaa", "  spaced subject  "}}},
        {"aaa\x1f" "a\x1f" "b", {{"aaa", "a\x1f" "b"}}},
        {"\n\naaa\x1f" "one\n\n\nbbb\x1f" "two\n", {{"aaa", "one"}, {"bbb", "two"}}},
        {"", {}},
    };
    for (const auto &[output, expected] : cases)
        EXPECT_EQ(LifecycleWarnings::mainCommits(output), expected) << output;
}

TEST(LifecycleWarningsTest, ChipTextKeepsTheHead)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Build started with no test set.", "build started with no test set"},
        {"A change on main outside a story: 1a2b3c4 \u2018Fix\u2019.", "a change on main outside a story"},
        {moved("Login form shows errors", "1a2b3c4", "9f8e7d6"), "approved \u2018Login form shows errors\u2019 on 1a2b3c4"},
        {"Gate failed (3 tests): red; again", "gate failed"},
        {"Foo ; bar", "foo "},
        {"Done...", "done"},
        {"  \n Trimmed.\t", "trimmed"},
        {"\u00C9tat: x", "\u00E9tat"},
        {"", ""},
        {" \n\t", ""},
    };
    for (const auto &[detail, expected] : cases)
        EXPECT_EQ(LifecycleWarnings::chipText(detail), expected) << detail;
}

TEST(LifecycleWarningsTest, HelpListsUpToTheLimit)
{
    std::vector<std::string> ten;
    for (int index = 1; index <= 10; ++index)
        ten.push_back("W" + std::to_string(index));
    EXPECT_EQ(LifecycleWarnings::help(ten, 8), "W1\nW2\nW3\nW4\nW5\nW6\nW7\nW8\n\u2026and 2 more");
    EXPECT_EQ(LifecycleWarnings::help(ten, 0), "\n\u2026and 10 more");
    EXPECT_EQ(LifecycleWarnings::help({"A", "B"}, 2), "A\nB");
    EXPECT_EQ(LifecycleWarnings::help({}, 8), "");
}

TEST(LifecycleWarningsTest, GroupsByChipTextInFirstOrder)
{
    EXPECT_EQ(LifecycleWarnings::grouped({"Gate failed (3 tests)", "Merged.", "Gate failed: red", "merged"}),
              (std::vector<std::vector<std::string>>{{"Gate failed (3 tests)", "Gate failed: red"},
                                                     {"Merged.", "merged"}}));
    EXPECT_TRUE(LifecycleWarnings::grouped({}).empty());
}

using StoredWarnings = WorkRecordTest;

TEST_F(StoredWarnings, AWarningWithAwkwardWhitespaceIsStoredOnce)
{
    const Item story = addStory("Pay");
    const Subtask part = addSubtask(story.id, 0, "Login\tform\u00A0\nshows errors\u00A0");
    addShow(story.id, part.id, "1a2b3c4d", ShowVerdict::approved);
    const LifecycleWarnings::MainCommit commit{"0f0f0f0f0f", "Fix\ttypo\u00A0\r\nin README\u00A0"};

    const auto look = [&](StoreSession &session) {
        const std::vector<Event> already = eventsFor(session, story.id);
        std::vector<Warning> warnings = LifecycleWarnings::approvedShowMoved(
            story, {part}, session.list<Show>(), "9f8e7d6c", already);
        for (Warning &each : LifecycleWarnings::changeOnMain({commit}, {}, store->projectID(),
                                                             eventsFor(session, store->projectID())))
            warnings.push_back(std::move(each));
        for (const Warning &each : warnings)
            warn(session, each.subjectKind, each.subjectID, each.detail, each.commit);
        return warnings;
    };
    const std::vector<Warning> first = perform(look);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].detail, moved("Login\tform shows errors", "1a2b3c4", "9f8e7d6"));
    EXPECT_EQ(first[1].detail, "A change on main outside a story: 0f0f0f0 \u2018Fix\ttypo in README\u2019.");
    // What the store kept is exactly what was built, so the next look
    // finds it and raises nothing.
    const std::vector<Event> stored = perform([&](StoreSession &session) { return eventsFor(session, story.id); });
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.back().detail, first[0].detail);
    EXPECT_TRUE(perform(look).empty());
}

} // namespace
} // namespace quorl::testing
