#include "conversations/conversation_git.h"
#include "core/notification_hub.h"
#include "core/quorl_error.h"
#include "governance/governance_notifications.h"
#include "lifecycle/pages/git/git_change_sheet.h"
#include "lifecycle/pages/git/git_changes_column.h"
#include "lifecycle/pages/git/git_commit_confirmation.h"
#include "lifecycle/pages/git/git_commit_row.h"
#include "lifecycle/pages/git/git_patch_view.h"
#include "lifecycle/pages/git/git_path_text.h"
#include "lifecycle/pages/git/project_git_detail.h"
#include "lifecycle/pages/git/project_git_view.h"
#include "screens/git_sample.h"
#include "support/control_character_paths.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/views/layout_passes.h"
#include "support/views/recording_documents.h"
#include "support/wait_until.h"
#include "support/user_input.h"
#include "widgets/layout/lazy_column.h"
#include "widgets/style/focus_ring.h"
#include "widgets/text/selectable_text.h"

#include <QAccessible>
#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class NoDiffs final : public ConversationGitReads {
public:
    QCoro::Task<ConversationGitSnapshot> snapshot(std::string) const override { co_return ConversationGitSnapshot{}; }
    QCoro::Task<std::string> diff(std::string, std::string, bool staged) const override
    {
        co_return staged ? std::string() : std::string("@@ -1 +1 @@\n-a\n+b\n");
    }
};

void settle()
{
    for (int n = 0; n < 20; ++n)
        QCoreApplication::processEvents();
}

// The page in a window of its own at the size a project window gives it, in
// front with the keyboard; whether it came in front.
bool showInFront(ProjectGitView &page)
{
    page.resize(1180, 720);
    page.show();
    QApplication::setActiveWindow(&page);
    const bool active = testing::waitForWindowActive(&page);
    settle();
    return active;
}

std::string labelText(const QWidget &in, const char *name)
{
    const auto *label = in.findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text().toStdString() : std::string("<none>");
}

// The texts of every label inside, in the order the widgets were made.
std::vector<std::string> texts(const QWidget &in)
{
    std::vector<std::string> shown;
    for (const QLabel *label : in.findChildren<QLabel *>())
        if (!label->text().isEmpty())
            shown.push_back(label->text().toStdString());
    for (const GitLinesText *lines : in.findChildren<GitLinesText *>()) {
        const auto *path = qobject_cast<const GitPathText *>(lines);
        shown.push_back((path ? path->path() : lines->text()).toStdString());
    }
    return shown;
}

// Whether a visible widget of that name is inside.
bool shownWidget(const QWidget &in, const char *name)
{
    const QList<QWidget *> found = in.findChildren<QWidget *>(QString::fromLatin1(name));
    return std::any_of(found.begin(), found.end(), [](const QWidget *widget) { return widget->isVisible(); });
}

bool shows(const QWidget &in, const std::string &text)
{
    const std::vector<std::string> shown = texts(in);
    return std::find(shown.begin(), shown.end(), text) != shown.end();
}

class GitViewsTest : public ::testing::Test {
protected:
    ManualClock clock;
    NotificationHub hub;
    RecordingDocuments documents;
    GitSample sample;

    GitViewServices services() { return {clock, hub, std::make_shared<NoDiffs>(), documents, nullptr}; }
    // The page shown with its newest commit expanded, as a click on it does.
    std::unique_ptr<ProjectGitView> pageWithNewestCommitOpen()
    {
        auto page = std::make_unique<ProjectGitView>("/home/ada/shop", services(), sample.operations());
        page->resize(1180, 720);
        page->show();
        settle();
        page->rows()[0]->setExpanded(true);
        settle();
        return page;
    }
    // The commit's header and file rows that show, top to bottom.
    static std::vector<QWidget *> shownRows(const GitCommitRow &commit)
    {
        std::vector<QWidget *> rows;
        for (QWidget *child : commit.findChildren<QWidget *>())
            if (child->isVisible()
                && (child->objectName() == QStringLiteral("header")
                    || child->objectName().startsWith(QStringLiteral("file:"))))
                rows.push_back(child);
        return rows;
    }
};

TEST_F(GitViewsTest, PageShowsTheBranchGroupsAndCountsOfTheSample)
{
    ProjectGitView page("/home/ada/shop", services(), sample.operations());
    EXPECT_EQ(labelText(page, "branchName"), "Git");
    page.resize(1180, 720);
    page.show();
    settle();
    EXPECT_EQ(labelText(page, "branchName"), "story/checkout-totals");
    EXPECT_TRUE(shows(page, "2 commits on this branch"));
    EXPECT_TRUE(shows(page, "7 uncommitted files"));
    EXPECT_TRUE(shows(page, "Ignored by Git: stories"));
    for (const char *group : {"group:Patterns", "group:Principles", "group:CLAUDE.md", "group:Other changes"})
        EXPECT_NE(page.findChild<QWidget *>(QString::fromLatin1(group)), nullptr) << group;
    EXPECT_EQ(page.findChild<QWidget *>(QStringLiteral("group:Stories")), nullptr);
    EXPECT_EQ(labelText(page, "selectedCount"), "4 files selected");
    EXPECT_EQ(page.changes()->messageEditor().toPlainText().toStdString(),
              "Update Quorl patterns, principles and CLAUDE.md");
    EXPECT_TRUE(page.changes()->reviewButton().isEnabled());
    EXPECT_EQ(page.rows().size(), 3u);
    EXPECT_FALSE(shownWidget(page, "loadMore"));
    const auto *conflict = page.findChild<QWidget *>(QStringLiteral("change:src/cart/totals.test.ts"));
    ASSERT_NE(conflict, nullptr);
    EXPECT_EQ(labelText(*conflict, "status"), "Conflict");
}

TEST_F(GitViewsTest, EditingTheMessageAndChoosingAgain)
{
    ProjectGitView page("/home/ada/shop", services(), sample.operations());
    // Tall enough for every group: the list makes only the rows in view.
    page.resize(1180, 820);
    page.show();
    settle();
    GitChangesColumn &column = *page.changes();
    column.messageEditor().setPlainText(QString());
    settle();
    EXPECT_EQ(page.model().typedMessage(), "");
    EXPECT_FALSE(column.reviewButton().isEnabled());
    column.messageEditor().setPlainText(QStringLiteral("  \n "));
    settle();
    EXPECT_FALSE(column.reviewButton().isEnabled());
    page.findChild<QPushButton *>(QStringLiteral("selectQuorlChanges"))->click();
    settle();
    EXPECT_FALSE(page.model().typedMessage());
    EXPECT_TRUE(column.reviewButton().isEnabled());

    // A group partly chosen becomes wholly chosen, then wholly unchosen.
    auto *other = page.findChild<QWidget *>(QStringLiteral("group:Other changes"));
    other->findChild<QCheckBox *>(QStringLiteral("groupBox"))->click();
    settle();
    EXPECT_EQ(labelText(page, "selectedCount"), "7 files selected");
    EXPECT_EQ(page.model().message(), "");
    other = page.findChild<QWidget *>(QStringLiteral("group:Other changes"));
    other->findChild<QCheckBox *>(QStringLiteral("groupBox"))->click();
    settle();
    EXPECT_EQ(labelText(page, "selectedCount"), "4 files selected");
}

// Space on a group's box chooses the group and draws its header anew: the
// keyboard stays on the new header's box, so a second Space chooses again
// and Tab goes on from there, not from the page's start.
TEST_F(GitViewsTest, SpaceOnAGroupsBoxKeepsTheKeyboardOnItsBox)
{
    ProjectGitView page("/home/ada/shop", services(), sample.operations());
    ASSERT_TRUE(showInFront(page));
    const auto box = [&page] {
        return page.findChild<QWidget *>(QStringLiteral("group:Other changes"))
            ->findChild<QCheckBox *>(QStringLiteral("groupBox"));
    };
    box()->setFocus(Qt::TabFocusReason);
    for (const char *count : {"7 files selected", "4 files selected"}) {
        SCOPED_TRACE(count);
        testing::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        settle();
        EXPECT_EQ(labelText(page, "selectedCount"), count);
        EXPECT_EQ(QApplication::focusWidget(), box());
    }
}

// Git takes a right-to-left override into a branch's name: the page's bar
// read "feature/live" on the branch "feature/\u202eevil".
TEST_F(GitViewsTest, TheBranchNameShowsItsControlCharactersAsAPathsDo)
{
    for (const auto &each : controlCharacterPaths) {
        SCOPED_TRACE(each.path);
        GitSample hostile;
        hostile.snapshot.branch = each.path;
        ProjectGitView page("/home/ada/shop", services(), hostile.operations());
        page.show();
        settle();
        EXPECT_EQ(labelText(page, "branchName"), each.shown);
    }
}

TEST(GitCommitRowDate, ReadsAsTheOtherPagesDatesInTheZone)
{
    const QTimeZone london("Europe/London");
    EXPECT_EQ(GitCommitRow::dateText("2024-05-01T09:30:00+02:00", london), "1 May 08:30");
    EXPECT_EQ(GitCommitRow::dateText("2024-01-09T23:15:00Z", london), "9 Jan 23:15");
    EXPECT_EQ(GitCommitRow::dateText("yesterday", london), "yesterday") << "git's own text when it is no date";
    EXPECT_EQ(GitCommitRow::dateText("1970-01-01T00:00:01+00:00", london), "1 Jan 01:00");
}

// Git keeps dates that the clock's time points, counted in nanoseconds from
// 1970, cannot hold: a commit dated in 2300 read "13 Jun 00:25".
TEST(GitCommitRowDate, ReadsAsGitWroteItADateBeyondTheClocksReach)
{
    const QTimeZone london("Europe/London");
    for (const char *date : {"2300-01-01T00:00:00+00:00", "1600-06-01T12:00:00+00:00", "9999-12-31T23:59:59+00:00"})
        EXPECT_EQ(GitCommitRow::dateText(date, london), date);
}

TEST(GitChangesColumnCount, SaysFileOnceAndFilesOtherwise)
{
    EXPECT_EQ(GitChangesColumn::selectedCount(0), QStringLiteral("0 files selected"));
    EXPECT_EQ(GitChangesColumn::selectedCount(1), QStringLiteral("1 file selected"));
    EXPECT_EQ(GitChangesColumn::selectedCount(7), QStringLiteral("7 files selected"));
}

// Thousands of changes: a screenful of rows is made, scrolling makes the
// ones it reaches, and their boxes choose as before.
TEST_F(GitViewsTest, ALongListMakesOnlyTheRowsInViewAndTheirBoxesChoose)
{
    for (int index = 0; index < 5'000; ++index)
        sample.snapshot.changes.push_back({"src/generated/file" + std::to_string(index) + ".ts", "??", std::nullopt});
    ProjectGitView page("/home/ada/shop", services(), sample.operations());
    page.resize(1180, 720);
    page.show();
    // A list this long is worked out off the main thread.
    ASSERT_TRUE(waitUntil([&] { return page.changes()->list().count() > 0; }));
    settle();
    EXPECT_TRUE(shows(page, "5007 uncommitted files"));
    EXPECT_LT(page.findChildren<QCheckBox *>(QStringLiteral("fileBox")).size(), 100);
    const QString last = QStringLiteral("change:src/generated/file4999.ts");
    EXPECT_EQ(page.findChild<QWidget *>(last), nullptr);

    QScrollBar &scroll = *page.changes()->list().verticalScrollBar();
    scroll.setValue(scroll.maximum());
    settle();
    const auto *row = page.findChild<QWidget *>(last);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(labelText(*row, "status"), "Untracked");
    row->findChild<QCheckBox *>(QStringLiteral("fileBox"))->click();
    settle();
    EXPECT_EQ(labelText(page, "selectedCount"), "5 files selected");
    ASSERT_NE(page.findChild<QWidget *>(last), nullptr);
    EXPECT_TRUE(page.findChild<QWidget *>(last)->findChild<QCheckBox *>(QStringLiteral("fileBox"))->isChecked());
    EXPECT_LT(page.findChildren<QCheckBox *>(QStringLiteral("fileBox")).size(), 200);
}

// The row of a made widget: the widget itself or the row it lies in.
QWidget *rowOf(QWidget *widget, const LazyColumn &list)
{
    while (widget && widget->parentWidget() != list.viewport())
        widget = widget->parentWidget();
    return widget;
}

// The change rows and the commits' headers are list items named by their
// texts in the accessibility tree. Tab goes from row to row, scrolling a row
// below the visible part into view, and Space ticks a change as its box
// does and expands a commit as a click does.
TEST_F(GitViewsTest, ChangeAndCommitRowsAreNamedItemsThatTabReachesAndSpaceRuns)
{
    for (int index = 0; index < 100; ++index)
        sample.snapshot.changes.push_back({"src/generated/file" + std::to_string(index) + ".ts", "??", std::nullopt});
    ProjectGitView page("/home/ada/shop", services(), sample.operations());
    page.resize(1180, 720);
    page.show();
    QApplication::setActiveWindow(&page);
    settle();
    const LazyColumn &list = page.changes()->list();
    auto *first = page.findChild<QWidget *>(QStringLiteral("change:src/generated/file0.ts"));
    ASSERT_NE(first, nullptr);
    QAccessibleInterface *item = QAccessible::queryAccessibleInterface(first);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->role(), QAccessible::ListItem);
    EXPECT_TRUE(item->state().focusable);
    EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("src/generated/file0.ts, Untracked"));
    ASSERT_FALSE(page.rows().empty());
    GitCommitRow &commit = *page.rows()[0];
    auto *header = commit.findChild<QWidget *>(QStringLiteral("header"));
    QAccessibleInterface *heading = QAccessible::queryAccessibleInterface(header);
    EXPECT_EQ(heading->role(), QAccessible::ListItem);
    EXPECT_EQ(heading->text(QAccessible::Name),
              QString::fromStdString(commit.commit().subject + ", " + commit.commit().author + " · "
                                     + GitCommitRow::dateText(commit.commit().date)));

    const QString target = QStringLiteral("change:src/generated/file60.ts");
    ASSERT_EQ(page.findChild<QWidget *>(target), nullptr) << "a row far below is not made at first";
    first->setFocus(Qt::TabFocusReason);
    QWidget *reached = first;
    for (int press = 0; press < 300 && reached->objectName() != target; ++press) {
        testing::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        reached = rowOf(QApplication::focusWidget(), list);
        ASSERT_NE(reached, nullptr) << "Tab left the list at press " << press;
    }
    ASSERT_EQ(reached->objectName(), target);
    const QRect inView(QPoint(0, 0), list.viewport()->size());
    EXPECT_TRUE(inView.contains(reached->geometry())) << "the reached row is scrolled into view";
    testing::keyClick(reached, Qt::Key_Space);
    settle();
    EXPECT_TRUE(page.model().selected().contains("src/generated/file60.ts"));
    EXPECT_EQ(rowOf(QApplication::focusWidget(), list)->objectName(), target) << "the row made anew keeps the focus";

    header->setFocus(Qt::TabFocusReason);
    testing::keyClick(header, Qt::Key_Space);
    settle();
    EXPECT_TRUE(commit.expanded());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("header")) << "the header made anew keeps it";
}

// A long history makes the rows in view; an expanded row scrolled far
// away and back is the same card, still expanded.
TEST_F(GitViewsTest, ALongHistoryMakesTheRowsInViewAndKeepsAnExpandedOne)
{
    const WorkspaceGit::Commit first = sample.history[0];
    sample.history.clear();
    for (int index = 0; index < 2'000; ++index) {
        WorkspaceGit::Commit commit = first;
        commit.id = std::to_string(1'000'000 + index) + std::string(33, 'c');
        commit.subject = "Change " + std::to_string(index);
        sample.history.push_back(commit);
    }
    ProjectGitView page("/home/ada/shop", services(), sample.operations());
    page.resize(1180, 720);
    page.show();
    settle();
    ASSERT_FALSE(page.rows().empty());
    EXPECT_LT(page.rows().size(), 100u);
    EXPECT_FALSE(shownWidget(page, "loadMore")) << "it follows the last commit, far below";
    GitCommitRow *opened = page.rows()[0];
    opened->setExpanded(true);
    settle();

    auto *history = page.findChild<LazyColumn *>(QStringLiteral("historyList"));
    ASSERT_NE(history, nullptr);
    history->verticalScrollBar()->setValue(history->verticalScrollBar()->maximum());
    settle();
    EXPECT_TRUE(shownWidget(page, "loadMore")) << "2,000 commits fill whole pages";
    EXPECT_TRUE(shows(page, "Change 1999"));
    EXPECT_FALSE(opened->isVisible());
    history->verticalScrollBar()->setValue(0);
    settle();
    EXPECT_EQ(page.rows()[0], opened);
    EXPECT_TRUE(opened->expanded());
    EXPECT_TRUE(opened->isVisible());
}

TEST_F(GitViewsTest, ReviewOpensTheConfirmationAndCommitClosesItWithTheNotice)
{
    ProjectGitView page("/home/ada/shop", services(), sample.operations());
    page.show();
    settle();
    int saved = 0;
    auto subscription = hub.subscribe(governanceSavedNotification, [&](QObject *) { ++saved; });
    page.changes()->reviewButton().click();
    settle();
    GitCommitConfirmation *sheet = page.confirmation();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->review().paths.size(), 4u);
    EXPECT_TRUE(shows(*sheet, GitCommitConfirmation::pageNote));
    sheet->commitButton().click();
    settle();
    EXPECT_EQ(page.confirmation(), nullptr);
    EXPECT_EQ(labelText(page, "notice"), "Committed 01234567.");
    EXPECT_EQ(saved, 1);
}

TEST_F(GitViewsTest, ConfirmationStaysWhileTheCommitRuns)
{
    GitGate gate;
    auto model = WorkspaceGitModel::create("/home/ada/shop", hub, sample.operations(GitGate::commitAfter(gate)));
    runTask(model->refresh());
    runTask(model->prepare());
    ASSERT_TRUE(model->review());
    GitCommitConfirmation sheet(model, *model->review(), GitCommitConfirmation::windowNote);
    sheet.show();
    sheet.commitButton().click();
    sheet.commitButton().click();
    EXPECT_TRUE(model->busy());
    EXPECT_EQ(WorkspaceGitModel::activeCommits(), 1);
    EXPECT_EQ(sheet.commitButton().text().toStdString(), "Committing…");
    EXPECT_FALSE(sheet.cancelButton().isEnabled());
    testing::keyClick(&sheet, Qt::Key_Escape);
    sheet.reject();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(model->review());
    gate.open();
    settle();
    EXPECT_FALSE(model->busy());
    EXPECT_FALSE(model->review());
    EXPECT_EQ(WorkspaceGitModel::activeCommits(), 0);
    EXPECT_TRUE(shows(sheet, GitCommitConfirmation::windowNote));
}

// The confirmation made a selectable label of each path: over 50,000
// untracked files the window stood still for a minute while their Tab
// stops were ordered and each label measured, and again when it closed.
TEST_F(GitViewsTest, ConfirmationListsEveryPathInOneViewThatTabReaches)
{
    const auto reviewOf = [](std::size_t paths) {
        WorkspaceGit::Review review{"many", "/home/ada/shop", {}, "Add generated files", std::string(64, 'a')};
        for (std::size_t index = 0; index < paths; ++index)
            review.paths.push_back("src/generated/file" + std::to_string(index) + ".ts");
        return review;
    };
    auto model = WorkspaceGitModel::create("/home/ada/shop", hub, sample.operations());
    const auto widgetsFor = [&](std::size_t paths) {
        GitCommitConfirmation sheet(model, reviewOf(paths), GitCommitConfirmation::pageNote);
        return sheet.findChildren<QWidget *>().size();
    };
    EXPECT_EQ(widgetsFor(50'000), widgetsFor(4));

    GitCommitConfirmation sheet(model, reviewOf(50'000), GitCommitConfirmation::pageNote);
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    settle();
    auto *paths = sheet.findChild<QPlainTextEdit *>(QStringLiteral("paths"));
    ASSERT_NE(paths, nullptr);
    EXPECT_TRUE(paths->isReadOnly());
    EXPECT_EQ(paths->document()->blockCount(), 50'000);
    EXPECT_EQ(paths->document()->firstBlock().text(), QStringLiteral("src/generated/file0.ts"));
    EXPECT_EQ(paths->document()->lastBlock().text(), QStringLiteral("src/generated/file49999.ts"));

    auto *message = sheet.findChild<QWidget *>(QStringLiteral("message"));
    message->setFocus(Qt::TabFocusReason);
    testing::keyClick(message, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), paths);
    testing::keyClick(paths, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &sheet.cancelButton()) << "one stop for all the paths";
}

TEST_F(GitViewsTest, CommitRowListsFilesAndMergesAndCopiesTheFullID)
{
    GitCommitRow row("/home/ada/shop", sample.history[0], sample.operations(), clock);
    EXPECT_FALSE(shows(row, "Rounding each line drifted by a penny on large carts."));
    row.setExpanded(true);
    settle();
    EXPECT_TRUE(shows(row, "Rounding each line drifted by a penny on large carts."));
    EXPECT_TRUE(shows(row, "src/cart/rounding.ts → src/cart/round.ts"));
    EXPECT_TRUE(shows(row, "Binary"));
    EXPECT_TRUE(shows(row, "−6"));
    row.copyID();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), sample.history[0].id);
    row.openPatch(row.files()->at(1));
    settle();
    ASSERT_NE(row.patchSheet(), nullptr);
    EXPECT_TRUE(row.patchSheet()->content());

    GitCommitRow merge("/home/ada/shop", sample.history[2], sample.operations(), clock);
    merge.setExpanded(true);
    settle();
    EXPECT_TRUE(shows(merge, "Merge commit · no single-parent file diff"));
    EXPECT_FALSE(shows(merge, "Binary"));
    EXPECT_EQ(merge.findChild<QWidget *>(QStringLiteral("refs"))->isHidden(), false);
}

// A press on a file row of an expanded commit whose header was scrolled
// out of view gave the row the focus, and the history scrolled the card's
// top into view before the release landed: no patch opened.
TEST_F(GitViewsTest, AFileOfALongCommitOpensItsPatchOnTheFirstClick)
{
    sample.files.clear();
    for (int index = 0; index < 60; ++index)
        sample.files.push_back({"many/file" + std::to_string(index) + ".txt", std::nullopt, 1, 0});
    ProjectGitView page("/home/ada/shop", services(), sample.operations());
    ASSERT_TRUE(showInFront(page));
    GitCommitRow &commit = *page.rows()[0];
    commit.setExpanded(true);
    settle();
    auto *history = page.findChild<LazyColumn *>(QStringLiteral("historyList"));
    ASSERT_NE(history, nullptr);
    QScrollBar &bar = *history->verticalScrollBar();
    bar.setValue(bar.value() + commit.y() + 400);
    settle();
    const int scrolled = bar.value();
    auto *file = commit.findChild<QWidget *>(QStringLiteral("file:many/file20.txt"));
    ASSERT_NE(file, nullptr);
    const QRect inView(QPoint(0, 0), history->viewport()->size());
    ASSERT_TRUE(inView.contains(QRect(file->mapTo(history->viewport(), QPoint(0, 0)), file->size())));
    ASSERT_LT(commit.mapTo(history->viewport(), QPoint(0, 0)).y(), 0) << "the header is out of view";
    testing::mouseClick(page.windowHandle(), Qt::LeftButton, {}, file->mapTo(&page, file->rect().center()));
    settle();
    ASSERT_NE(commit.patchSheet(), nullptr);
    EXPECT_EQ(labelText(*commit.patchSheet(), "path"), "many/file20.txt");
    EXPECT_EQ(bar.value(), scrolled);
}

// A commit of thousands of files held the window for seconds as it opened
// (fourteen at five thousand): each file row was shown on its own, and each
// showing laid out the card with every row before it again.
TEST_F(GitViewsTest, ACommitsFileRowsAreLaidOutTogetherAndNoFilesTakeNoRoom)
{
    constexpr int fileCount = 300;
    sample.files.clear();
    for (int index = 0; index < fileCount; ++index)
        sample.files.push_back({"many/file" + std::to_string(index) + ".txt", std::nullopt, 1, 0});
    ProjectGitView page("/home/ada/shop", services(), sample.operations());
    page.resize(1180, 720);
    page.show();
    settle();
    GitCommitRow &commit = *page.rows()[0];
    const LayoutPasses passes(commit);
    commit.setExpanded(true);
    settle();
    ASSERT_EQ(shownRows(commit).size(), std::size_t(fileCount) + 1) << "the header and every file";
    // A row and its three texts are moved and sized for each layout of the
    // card: a few layouts of every row, not one of every row for each row.
    EXPECT_LT(passes.count(), 30 * fileCount);

    // A commit that changed no file shows nothing below its id line once
    // loaded: no progress, and no room kept for a list.
    sample.files.clear();
    GitCommitRow empty("/home/ada/shop", sample.history[0], sample.operations(), clock);
    empty.show();
    empty.setExpanded(true);
    settle();
    // The card's earlier parts are hidden as it is drawn anew, and go later.
    QWidget *copy = nullptr;
    for (QWidget *shown : empty.findChildren<QWidget *>(QStringLiteral("copyID")))
        if (!shown->isHidden())
            copy = shown;
    ASSERT_NE(copy, nullptr);
    const QLayout &card = *empty.layout();
    const QLayout *last = card.itemAt(card.count() - 1)->layout();
    ASSERT_NE(last, nullptr) << "the id line is the card's last item";
    EXPECT_GE(last->indexOf(copy), 0);
}

// The ring that shows the keyboard's focus runs along the inner edge of a
// commit's header and of its file rows: it crossed the chevron, the short
// id and the first letter of every file name.
TEST_F(GitViewsTest, TheFocusRingOfACommitsRowsCrossesNothingTheyShow)
{
    const auto page = pageWithNewestCommitOpen();
    GitCommitRow &commit = *page->rows()[0];
    const std::vector<QWidget *> rows = shownRows(commit);
    ASSERT_FALSE(rows.empty());
    ASSERT_EQ(rows.front()->objectName(), QStringLiteral("header"));
    ASSERT_GT(rows.size(), 1u);
    for (QWidget *row : rows) {
        SCOPED_TRACE(row->objectName().toStdString());
        const QRect clear = row->rect().adjusted(FocusRing::clearance, FocusRing::clearance, -FocusRing::clearance,
                                                 -FocusRing::clearance);
        for (QWidget *shown : row->findChildren<QWidget *>())
            if (shown->isVisible())
                EXPECT_TRUE(clear.contains(QRect(shown->mapTo(row, QPoint(0, 0)), shown->size())))
                    << shown->metaObject()->className();
    }
    // What the rows show and the rest of the card start alike.
    const auto left = [&commit](const QWidget *widget) { return widget->mapTo(&commit, QPoint(0, 0)).x(); };
    const QLabel *body = nullptr;
    for (const QLabel *label : commit.findChildren<QLabel *>(QStringLiteral("body")))
        if (label->isVisible())
            body = label;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(left(body) + body->contentsMargins().left(), left(rows.front()) + FocusRing::clearance);
}

// Return opened the commit's header from the keyboard but not its files:
// only Space ran a file row.
TEST_F(GitViewsTest, ReturnOnACommitsFileOpensItsPatch)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        const auto page = pageWithNewestCommitOpen();
        GitCommitRow &commit = *page->rows()[0];
        const std::vector<QWidget *> rows = shownRows(commit);
        ASSERT_GT(rows.size(), 1u);
        QWidget *file = rows.back();
        file->setFocus(Qt::TabFocusReason);
        testing::keyClick(file, key);
        settle();
        ASSERT_NE(commit.patchSheet(), nullptr);
        EXPECT_EQ(labelText(*commit.patchSheet(), "path"), file->accessibleName().toStdString());
    }
}

// A commit's files arrive a while after its card opens, and the card is
// drawn anew with them: a control the keyboard had reached meanwhile (its
// Copy ID, its header) went with the old card, and the focus fell on
// nothing.
TEST_F(GitViewsTest, AnExpandedCommitKeepsTheKeyboardWhereItWasWhenItsFilesArrive)
{
    for (const char *reached : {"copyID", "header"}) {
        SCOPED_TRACE(reached);
        QTimer arrival;
        arrival.setSingleShot(true);
        WorkspaceGitModel::Operations operations = sample.operations();
        operations.files = [&arrival, files = sample.files](fs::path, WorkspaceGit::Commit)
            -> QCoro::Task<std::vector<WorkspaceGit::CommitFile>> {
            co_await qCoro(&arrival, &QTimer::timeout);
            co_return files;
        };
        auto page = std::make_unique<ProjectGitView>("/home/ada/shop", services(), operations);
        ASSERT_TRUE(showInFront(*page));
        GitCommitRow &commit = *page->rows()[0];
        commit.setExpanded(true);
        settle();
        // The card drawn as it opened, not the one it lets go of.
        QWidget *control = nullptr;
        for (QWidget *named : commit.findChildren<QWidget *>(QString::fromLatin1(reached)))
            if (named->isVisible())
                control = named;
        ASSERT_NE(control, nullptr);
        control->setFocus(Qt::TabFocusReason);
        arrival.start(0);
        settle();
        ASSERT_TRUE(shows(commit, "src/cart/totals.ts")) << "the files arrived";
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), reached);
        EXPECT_TRUE(commit.isAncestorOf(QApplication::focusWidget()));
    }
}

// A subject of 2,000 characters ran past the card's edge, over the short
// id, and showed only its first line, as did a path of two lines; a body
// of a megabyte, all in one label measured again and again, held the
// window for seconds as the card opened.
TEST_F(GitViewsTest, AHugeSubjectStaysInTheCardAndAHugeBodyIsCut)
{
    WorkspaceGit::Commit &huge = sample.history[0];
    huge.subject = "Subject " + std::string(2'000, 'w');
    std::string body;
    while (body.size() < 1'000'000)
        body += "line " + std::to_string(body.size()) + " lorem ipsum dolor sit amet\n";
    huge.body = body;
    const std::string longPath = "src/" + std::string(150, 'p') + "/module.ts";
    sample.files.push_back({longPath, std::nullopt, 1, 0});
    ProjectGitView page("/home/ada/shop", services(), sample.operations());
    page.resize(1180, 720);
    page.show();
    settle();
    GitCommitRow &commit = *page.rows()[0];
    const auto *subject = commit.findChild<QWidget *>(QStringLiteral("subject"));
    const auto *header = commit.findChild<QWidget *>(QStringLiteral("header"));
    ASSERT_NE(subject, nullptr);
    ASSERT_NE(header, nullptr);
    const QLabel *shortID = nullptr;
    for (const QLabel *label : header->findChildren<QLabel *>())
        if (label->text().toStdString() == huge.id.substr(0, 8))
            shortID = label;
    ASSERT_NE(shortID, nullptr);
    const int subjectEnd = subject->mapTo(&commit, QPoint(subject->width(), 0)).x();
    EXPECT_LE(subjectEnd, shortID->mapTo(&commit, QPoint(0, 0)).x()) << "clear of the short id";
    EXPECT_LE(commit.mapTo(&page, QPoint(commit.width(), 0)).x(), page.width()) << "the card within the page";
    EXPECT_LE(subject->minimumSizeHint().width(), subject->width()) << "nothing of it cut off at the edge";
    const auto *lines = qobject_cast<const GitLinesText *>(subject);
    ASSERT_NE(lines, nullptr);
    EXPECT_TRUE(lines->shown(lines->width()).endsWith(QChar(0x2026)));
    EXPECT_EQ(subject->height(), 3 * subject->fontMetrics().lineSpacing()) << "three lines in sight, no more";

    commit.setExpanded(true);
    settle();
    const std::string shownBody = labelText(commit, "body");
    EXPECT_EQ(shownBody.size(), 10'000u);
    EXPECT_TRUE(body.starts_with(shownBody)) << "its start, as written";
    EXPECT_EQ(labelText(commit, "bodyCut"), GitCommitRow::bodyCutNote);
    EXPECT_TRUE(shownWidget(commit, "bodyCut"));
    // A file row of two lines shows both.
    const auto *file = commit.findChild<QWidget *>(QString::fromStdString("file:" + longPath));
    ASSERT_NE(file, nullptr);
    const auto *path = file->findChild<GitPathText *>();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->height(), 2 * path->fontMetrics().lineSpacing());

    // A body of just the bound is shown whole, with no note.
    WorkspaceGit::Commit bounded = sample.history[1];
    bounded.body = std::string(10'000, 'b');
    GitCommitRow whole("/home/ada/shop", bounded, sample.operations(), clock);
    whole.setExpanded(true);
    settle();
    EXPECT_EQ(labelText(whole, "body"), bounded.body);
    EXPECT_EQ(whole.findChild<QWidget *>(QStringLiteral("bodyCut")), nullptr);
}

// An author's name of a megabyte, or the names of thousands of tags on one
// commit, went whole into a wrapping label of the card's header: the card
// grew thousands of lines tall, or a name without spaces ran far past its
// edge, and it held the window for seconds at every layout. Each stays a
// few lines, cut short, as the subject does.
TEST_F(GitViewsTest, AHugeAuthorOrRefsLineStaysAFewLinesOfTheHeader)
{
    std::string tags;
    while (tags.size() < 1'000'000)
        tags += "tag: v" + std::to_string(tags.size()) + ", ";
    const std::vector<std::pair<std::string, std::function<void(WorkspaceGit::Commit &)>>> cases{
        {"author of words", [&tags](WorkspaceGit::Commit &commit) { commit.author = tags; }},
        {"author of one word", [](WorkspaceGit::Commit &commit) { commit.author = std::string(1'000'000, 'a'); }},
        {"refs", [&tags](WorkspaceGit::Commit &commit) { commit.refs = tags; }},
    };
    for (const auto &[name, make] : cases) {
        SCOPED_TRACE(name);
        GitSample huge;
        make(huge.history[0]);
        GitCommitRow commit("/home/ada/shop", huge.history[0], huge.operations(), clock);
        commit.resize(900, 200);
        commit.show();
        settle();
        const auto *header = commit.findChild<QWidget *>(QStringLiteral("header"));
        ASSERT_NE(header, nullptr);
        EXPECT_LT(header->heightForWidth(900), 12 * header->fontMetrics().lineSpacing());
        EXPECT_LE(header->minimumSizeHint().width(), 900) << "within the card";
    }
}

// A commit's subject, author and ref names are whatever its writer put in
// them: an author's right-to-left override turned the date after it round
// ("22:71 naJ 2"), a branch's turned the list of refs, and an escape
// sequence was drawn as boxes. Each shows its characters as a path does.
TEST_F(GitViewsTest, ControlCharactersOfTheHeaderShowAsAPathsDoAndTurnNothingAfterThem)
{
    for (const auto &each : controlCharacterPaths) {
        SCOPED_TRACE(each.path);
        GitSample hostile;
        WorkspaceGit::Commit commit = hostile.history[0];
        commit.subject = each.path;
        commit.author = each.path;
        commit.refs = std::string(each.path) + ", main";
        GitCommitRow row("/home/ada/shop", commit, hostile.operations(), clock);
        const auto shown = [&row](const char *name) {
            const auto *text = row.findChild<GitLinesText *>(QString::fromUtf8(name));
            return text ? text->text().toStdString() : std::string("(none)");
        };
        EXPECT_EQ(shown("subject"), each.shown);
        EXPECT_EQ(shown("byline"), std::string(each.shown) + " · " + GitCommitRow::dateText(commit.date));
        EXPECT_EQ(shown("refs"), std::string(each.shown) + ", main");
    }
}

TEST_F(GitViewsTest, PatchViewShowsAnEmptyPatchAsNoTextDiffAndAFailureInRed)
{
    WorkspaceGitModel::Operations operations = sample.operations();
    operations.diff = [](fs::path, std::string, std::string) -> QCoro::Task<std::string> { co_return std::string(); };
    GitPatchView empty("/repo", {std::string(40, 'a'), "a.txt"}, operations, clock, [] {});
    settle();
    EXPECT_EQ(empty.content(), "");
    operations.diff = [](fs::path, std::string, std::string) -> QCoro::Task<std::string> {
        throw QuorlError("This Git result is too large to display (8 MB). Narrow the selection.");
        co_return std::string();
    };
    GitPatchView failed("/repo", {std::string(40, 'a'), "a.txt"}, operations, clock, [] {});
    settle();
    EXPECT_EQ(labelText(failed, "patchError"), "This Git result is too large to display (8 MB). Narrow the selection.");
}

TEST_F(GitViewsTest, ChangeSheetOffersTheStagedSideOnlyForTrackedFiles)
{
    GitChangeSheet untracked("/repo", {"new.txt", "??", std::nullopt}, services(), [] {});
    EXPECT_EQ(untracked.findChild<QWidget *>(QStringLiteral("changes")), nullptr);
    GitChangeSheet tracked("/repo", {"a.txt", "MM", std::nullopt}, services(), [] {});
    ASSERT_NE(tracked.findChild<QWidget *>(QStringLiteral("changes")), nullptr);
    settle();
    EXPECT_NE(tracked.detail().content().find("+b"), std::string::npos);
    EXPECT_EQ(labelText(tracked, "side"), "Modified · Working tree");
    tracked.setStaged(true);
    settle();
    EXPECT_EQ(labelText(tracked, "side"), "Modified · Staged");
    EXPECT_FALSE(tracked.detail().error());
}

TEST_F(GitViewsTest, EscapeClosesEitherSheet)
{
    int closed = 0;
    GitChangeSheet change("/repo", {"a.txt", " M", std::nullopt}, services(), [&] { ++closed; });
    testing::keyClick(&change, Qt::Key_Escape);
    GitPatchView patch("/repo", {std::string(40, 'a'), "a.txt"}, sample.operations(), clock, [&] { ++closed; });
    testing::keyClick(&patch, Qt::Key_Escape);
    EXPECT_EQ(closed, 2);
}

// Diffs that answer only when the test lets them, newest request last.
class GatedDiffs final : public ConversationGitReads {
public:
    GitGate *gate = nullptr;
    mutable int asked = 0;
    QCoro::Task<ConversationGitSnapshot> snapshot(std::string) const override { co_return ConversationGitSnapshot{}; }
    QCoro::Task<std::string> diff(std::string, std::string, bool staged) const override
    {
        ++asked;
        QPointer<GitGate> waiting = gate;
        if (!staged)
            while (waiting && !waiting->isOpen())
                co_await qCoro(waiting.data(), &GitGate::opened);
        co_return staged ? std::string("+staged\n") : std::string("+working\n");
    }
};

TEST_F(GitViewsTest, ANewGenerationLoadsAtOnceAndAnOlderAnswerIsDropped)
{
    GitGate gate;
    auto diffs = std::make_shared<GatedDiffs>();
    diffs->gate = &gate;
    ProjectGitDetail detail("/repo", {"a.txt", "MM", false}, 0, {clock, hub, diffs, documents, nullptr});
    EXPECT_TRUE(detail.loading());
    detail.setChange({"a.txt", "MM", true}, 1);
    settle();
    EXPECT_EQ(diffs->asked, 2);
    EXPECT_NE(detail.content().find("+staged"), std::string::npos);
    gate.open();
    settle();
    EXPECT_NE(detail.content().find("+staged"), std::string::npos);
    EXPECT_FALSE(detail.loading());
}

// Diffs that fail with a sentence of several lines.
class FailingDiffs final : public ConversationGitReads {
public:
    QCoro::Task<ConversationGitSnapshot> snapshot(std::string) const override { co_return ConversationGitSnapshot{}; }
    QCoro::Task<std::string> diff(std::string, std::string, bool) const override
    {
        throw QuorlError("This file points outside the project, so its changes are not shown here; open the place "
                         "it points to in your own editor, or replace the link by the file itself and refresh.");
        co_return std::string();
    }
};

// The change sheet showed only the first line of its error, a label centred
// with no width of its own, and a long file name ran over its Open button.
TEST_F(GitViewsTest, ALongNameAndALongErrorStayWhole)
{
    const std::string name = std::string(250, 'n') + ".txt";
    ProjectGitDetail detail("/repo", {name, " M", false}, 0,
                            {clock, hub, std::make_shared<FailingDiffs>(), documents, nullptr});
    detail.resize(900, 600);
    detail.show();
    settle();
    ASSERT_TRUE(detail.error());
    const auto *error = detail.findChild<SelectableText *>(QStringLiteral("detailError"));
    ASSERT_NE(error, nullptr);
    ASSERT_TRUE(error->isVisible());
    EXPECT_EQ(error->toPlainText().toStdString(), *detail.error());
    EXPECT_GE(error->height(), error->heightForWidth(error->width())) << "every line in sight";
    EXPECT_GT(error->height(), 2 * error->fontMetrics().lineSpacing());

    const auto *path = detail.findChild<GitPathText *>(QStringLiteral("path"));
    const auto *open = detail.findChild<QWidget *>(QStringLiteral("open"));
    ASSERT_NE(path, nullptr);
    ASSERT_NE(open, nullptr);
    EXPECT_LE(path->mapTo(&detail, QPoint(path->width(), 0)).x(), open->mapTo(&detail, QPoint(0, 0)).x());
    EXPECT_LE(open->mapTo(&detail, QPoint(open->width(), 0)).x(), detail.width());
    EXPECT_TRUE(path->shown(path->width()).contains(QChar(0x2026))) << "shortened to fit";
    EXPECT_EQ(path->toolTip().toStdString(), name) << "the whole name";
}

// A name longer than the error's box, inside the error, was cut on both
// sides of the centred box; it breaks inside itself as the other lines break
// at spaces, every line in sight, and what is copied is the error as it is.
class LongNameDiffs final : public ConversationGitReads {
public:
    explicit LongNameDiffs(std::string name) : m_name(std::move(name)) {}
    QCoro::Task<ConversationGitSnapshot> snapshot(std::string) const override { co_return ConversationGitSnapshot{}; }
    QCoro::Task<std::string> diff(std::string, std::string, bool) const override
    {
        throw QuorlError("Git diff: fatal: unable to read " + m_name + ": the file could not be opened.");
        co_return std::string();
    }

private:
    std::string m_name;
};

TEST_F(GitViewsTest, AWordLongerThanTheErrorsBoxBreaksInsideItself)
{
    const std::string name = std::string(240, 'n') + ".txt";
    ProjectGitDetail detail("/repo", {"a.txt", " M", false}, 0,
                            {clock, hub, std::make_shared<LongNameDiffs>(name), documents, nullptr});
    detail.resize(900, 600);
    detail.show();
    settle();
    ASSERT_TRUE(detail.error());
    auto *error = detail.findChild<SelectableText *>(QStringLiteral("detailError"));
    ASSERT_NE(error, nullptr);
    ASSERT_TRUE(error->isVisible());
    const QFontMetrics metrics = error->fontMetrics();
    const int inner = error->viewport()->width();
    ASSERT_GT(metrics.horizontalAdvance(QString::fromStdString(name)), 2 * inner) << "the name is longer than the box";
    EXPECT_LE(error->document()->size().width(), inner) << "no line runs past the box";
    const int lines = metrics.horizontalAdvance(QString::fromStdString(name)) / inner + 1;
    EXPECT_GE(error->viewport()->height(), lines * metrics.lineSpacing()) << "every line in sight";
    error->selectAll();
    error->copy();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), *detail.error());
}

TEST(GitPathTextTest, TakesTwoLinesThenShortensTheMiddle)
{
    const QString path = QStringLiteral("src/features/checkout/totals/rounding/strategies/") + QString(40, QLatin1Char('x'))
                         + QStringLiteral("/money-rounding.ts");
    GitPathText text(path, QuorlTheme::ink, QuorlTheme::font(13));
    const int line = text.fontMetrics().lineSpacing();
    EXPECT_EQ(text.shown(4000), path);
    EXPECT_EQ(text.heightForWidth(4000), line);
    const int width = text.fontMetrics().horizontalAdvance(path) * 2 / 3;
    EXPECT_EQ(text.shown(width), path) << "two lines hold it whole";
    EXPECT_EQ(text.heightForWidth(width), 2 * line);
    const QString shortened = text.shown(width / 3);
    EXPECT_TRUE(shortened.contains(QChar(0x2026))) << shortened.toStdString();
    EXPECT_TRUE(shortened.startsWith(QStringLiteral("src/"))) << shortened.toStdString();
    EXPECT_TRUE(shortened.endsWith(QStringLiteral(".ts"))) << shortened.toStdString();
    EXPECT_EQ(text.heightForWidth(width / 3), 2 * line);

    // A larger font breaks the same path at the same width again: what was
    // worked out for the smaller one no longer holds.
    GitPathText larger(path, QuorlTheme::ink, QuorlTheme::font(26));
    ASSERT_EQ(text.heightForWidth(width), 2 * line);
    text.setFont(QuorlTheme::font(26));
    EXPECT_EQ(text.shown(width), larger.shown(width));
    EXPECT_NE(text.shown(width), path) << "two lines of the larger font do not hold it";
    EXPECT_EQ(text.heightForWidth(width), larger.heightForWidth(width));
    EXPECT_EQ(text.heightForWidth(width), 2 * larger.fontMetrics().lineSpacing());

    // Of a path of a megabyte only both ends are laid out, and shown.
    const GitPathText huge(QStringLiteral("start/") + QString(1'000'000, QLatin1Char('x')) + QStringLiteral("/end.ts"),
                           QuorlTheme::ink, QuorlTheme::font(13));
    const QString ends = huge.shown(300);
    EXPECT_TRUE(ends.startsWith(QStringLiteral("start/"))) << ends.toStdString();
    EXPECT_TRUE(ends.endsWith(QStringLiteral("/end.ts"))) << ends.toStdString();
    EXPECT_TRUE(ends.contains(QChar(0x2026)));
    EXPECT_EQ(huge.heightForWidth(300), 2 * huge.fontMetrics().lineSpacing());
}

TEST(GitPathTextTest, ControlCharactersReadAsTheirPicturesAndTheNameStaysItself)
{
    for (const auto &each : controlCharacterPaths) {
        const GitPathText text(QString::fromUtf8(each.path), QuorlTheme::ink, QuorlTheme::font(13));
        EXPECT_EQ(text.shown(4000).toStdString(), each.shown);
        EXPECT_EQ(text.path().toStdString(), each.path) << "the name itself stays as git gave it";
    }
}

TEST(ProjectGitChangeTest, LabelsBySide)
{
    const struct {
        std::string code;
        bool staged;
        std::string label;
    } cases[] = {{"??", true, "Untracked"}, {"??", false, "Untracked"}, {"UU", false, "Conflict"},
                 {"AU", true, "Conflict"},  {"UD", true, "Conflict"},   {"AA", false, "Conflict"},
                 {"DD", true, "Conflict"},  {"M ", true, "Modified"},   {"A ", true, "Added"},
                 {"A ", false, "Modified"}, {"R ", true, "Renamed"},    {"C ", true, "Copied"},
                 {" D", false, "Deleted"},  {"", false, "Modified"}};
    for (const auto &example : cases)
        EXPECT_EQ((ProjectGitChange{"a", example.code, example.staged}.label()), example.label) << example.code;
    EXPECT_EQ((ProjectGitChange{"a", "M ", true}.id()), "index:a");
    EXPECT_EQ((ProjectGitChange{"a", "M ", false}.id()), "work:a");
}

TEST(ProjectGitChangeTest, UntrackedFilesAreReadOnlyWhenSmallTextInside)
{
    QTemporaryDir dir;
    const fs::path repository = fs::path(dir.path().toStdString()) / "repository";
    fs::create_directories(repository);
    const fs::path outside = fs::path(dir.path().toStdString()) / "secret.txt";
    std::ofstream(outside) << "secret";
    fs::create_symlink(outside, repository / "away");
    fs::create_symlink("notes.md", repository / "near");
    std::ofstream(repository / "notes.md") << "# Notes\n";
    std::ofstream(repository / "plain") << "text";
    std::ofstream(repository / "exact.txt") << std::string(1'048'576, 'x');
    std::ofstream(repository / "large.txt") << std::string(1'048'577, 'x');
    std::ofstream(repository / "nul.txt") << std::string("a\0b", 3);
    std::ofstream(repository / "latin.txt") << "caf\xE9";
    const NoDiffs diffs;
    const auto read = [&](const std::string &path) {
        std::string failure;
        std::string text;
        try {
            text = runTask(ProjectGitChange{path, "??", false}.content(repository, diffs));
        } catch (const std::exception &error) {
            failure = error.what();
        }
        return failure.empty() ? text : failure;
    };
    EXPECT_EQ(read("away"), "This file points outside the project.");
    EXPECT_EQ(read("near"), "```\n# Notes\n\n```");
    EXPECT_EQ(read("notes.md"), "```md\n# Notes\n\n```");
    EXPECT_EQ(read("plain"), "```\ntext\n```");
    EXPECT_EQ(read("exact.txt").size(), 1'048'576u + 11u);
    for (const char *refused : {"large.txt", "missing.txt"})
        EXPECT_EQ(read(refused), "This file is not a regular text file, or is too large for a preview.") << refused;
    for (const char *binary : {"nul.txt", "latin.txt"})
        EXPECT_EQ(read(binary), "This file has binary content. Open it with its usual application.") << binary;
}

} // namespace
} // namespace quorl::testing
