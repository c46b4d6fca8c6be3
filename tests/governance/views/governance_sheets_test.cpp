#include "core/files/file_access.h"
#include "core/notification_hub.h"
#include "governance/governance_store.h"
#include "governance/governance_updates.h"
#include "lifecycle/pages/git/git_commit_row.h"
#include "lifecycle/pages/governance/governance_git_history.h"
#include "lifecycle/pages/governance/governance_matching_files.h"
#include "lifecycle/pages/governance/governance_readme_notice.h"
#include "platform/desktop/file_reveal.h"
#include "support/git_setup.h"
#include "support/manual_clock.h"
#include "support/test_paths.h"
#include "support/user_input.h"
#include "support/views/recording_documents.h"
#include "support/wait_until.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTemporaryDir>

#include <cstdlib>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

class SheetRecordingReveal final : public FileReveal {
public:
    void reveal(const QUrl &file) override { revealed.push_back(file); }
    std::vector<QUrl> revealed;
};

QString shownText(const QWidget &sheet, const char *name)
{
    const auto *label = sheet.findChild<QLabel *>(QString::fromLatin1(name));
    return label && label->isVisibleTo(&sheet) ? label->text() : QString();
}

class GovernanceSheetsTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    fs::path root = fs::weakly_canonical(fs::path(temporary.path().toStdString()));
    fs::path project = root / "shop";
    RecordingDocuments documents;
    std::shared_ptr<SheetRecordingReveal> reveal = std::make_shared<SheetRecordingReveal>();
    int closes = 0;

    GovernanceMatcherSetup realMatcher() const
    {
        GovernanceMatcherSetup setup;
        setup.developmentResources = testSourcePath("../resources");
        setup.environment["PATH"] = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin";
        return setup;
    }
    // The fake script in the packaged place, answering as `mode` says.
    GovernanceMatcherSetup fakeMatcher(const std::string &mode, const std::string &reply = {}) const
    {
        fs::create_directories(root / "fake/ProjectTools");
        fs::copy_file(testSourcePath("fakes/fake_matcher.mjs"), root / "fake/ProjectTools/matching.mjs",
                      fs::copy_options::overwrite_existing);
        GovernanceMatcherSetup setup = realMatcher();
        setup.resources = root / "fake";
        setup.environment["FAKE_MATCHER_MODE"] = mode;
        setup.environment["FAKE_MATCHER_REPLY"] = reply;
        return setup;
    }
    GovernanceItem item(std::vector<std::string> globs) const
    {
        GovernanceItem made;
        made.url = project / ".quorl/patterns/forms.md";
        made.name = "Forms";
        made.globs = std::move(globs);
        return made;
    }
    std::unique_ptr<GovernanceMatchingFiles> matching(GovernanceItem shown, GovernanceMatcherSetup setup)
    {
        auto sheet = std::make_unique<GovernanceMatchingFiles>(project, std::move(shown), std::move(setup), documents,
                                                               reveal, [this] { ++closes; });
        return sheet;
    }
    static bool scanned(const GovernanceMatchingFiles &sheet) { return sheet.paths() || sheet.error(); }
};

TEST_F(GovernanceSheetsTest, AnItemWithoutGlobsShowsThePlaceholderWithoutAskingTheMatcher)
{
    // A script that would fail: any start of node would leave an error.
    auto sheet = matching(item({}), fakeMatcher("sentence"));
    EXPECT_EQ(sheet->paths(), std::vector<std::string>{});
    testing::wait(0);
    EXPECT_FALSE(sheet->error());
    EXPECT_TRUE(sheet->findChild<QWidget *>(QStringLiteral("emptyState"))->isVisibleTo(sheet.get()));
    EXPECT_EQ(shownText(*sheet, "count"), QString());
}

TEST_F(GovernanceSheetsTest, TheRealScriptListsTheMatchingFilesAndEachRowOpensAndRevealsItsFile)
{
    for (const char *file : {"src/forms/name.ts", "src/forms/mail.ts", "src/billing/cents.ts"})
        writeFileAtomically(project / file, "x");
    auto sheet = matching(item({"src/forms/**"}), realMatcher());
    ASSERT_TRUE(waitUntil([&] { return scanned(*sheet); }));
    ASSERT_FALSE(sheet->error()) << *sheet->error();
    EXPECT_EQ(*sheet->paths(), (std::vector<std::string>{"src/forms/mail.ts", "src/forms/name.ts"}));
    EXPECT_EQ(shownText(*sheet, "count"), QStringLiteral("2 matching files"));

    auto *row = sheet->findChild<QWidget *>(QStringLiteral("src/forms/name.ts"));
    ASSERT_TRUE(row);
    row->findChild<QPushButton *>(QStringLiteral("open"))->click();
    row->findChild<QPushButton *>(QStringLiteral("reveal"))->click();
    const QUrl file = QUrl::fromLocalFile(QString::fromStdString((project / "src/forms/name.ts").string()));
    EXPECT_EQ(documents.opened, std::vector<QUrl>{file});
    EXPECT_EQ(reveal->revealed, std::vector<QUrl>{file});
}

TEST_F(GovernanceSheetsTest, AGlobTheRealScriptCannotReadIsShownAboveTheFilesTheOthersMatch)
{
    writeFileAtomically(project / "src/forms/name.ts", "x");
    auto sheet = matching(item({"[z-a]*", "src/forms/**"}), realMatcher());
    ASSERT_TRUE(waitUntil([&] { return scanned(*sheet); }));
    ASSERT_FALSE(sheet->error()) << *sheet->error();
    EXPECT_EQ(*sheet->paths(), std::vector<std::string>{"src/forms/name.ts"});
    const QString problem = QStringLiteral("The glob \u201c[z-a]*\u201d cannot be read: the range z-a runs backwards.");
    EXPECT_EQ(shownText(*sheet, "globProblems"), problem);
    EXPECT_TRUE(sheet->findChild<QLabel *>(QStringLiteral("globProblems"))->isVisibleTo(sheet.get()));
}

// A glob of megabytes (a minified file pasted as one) was quoted whole, and
// its sentence, wrapped in the label, held the window for seconds at every
// layout: it is named by its beginning, and the reason still ends it.
TEST_F(GovernanceSheetsTest, AGlobOfMegabytesIsNamedByItsBeginningAndItsReasonStillShows)
{
    writeFileAtomically(project / "src/forms/name.ts", "x");
    const std::string huge(2'000'000, 'g');
    auto sheet = matching(item({huge, "src/forms/**"}), realMatcher());
    ASSERT_TRUE(waitUntil([&] { return scanned(*sheet); }));
    ASSERT_FALSE(sheet->error()) << *sheet->error();
    EXPECT_EQ(*sheet->paths(), std::vector<std::string>{"src/forms/name.ts"});
    const QString shown = shownText(*sheet, "globProblems");
    EXPECT_EQ(shown, QStringLiteral("The glob \u201c") + QString(4096, u'g') +
                         QStringLiteral("\u2026\u201d cannot be read: it is longer than 4,096 characters."));
}

TEST_F(GovernanceSheetsTest, TheCountAndRowsFollowTheReplyAsItCame)
{
    struct Case {
        std::string reply;
        QString count;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {R"({"paths":[]})", QStringLiteral("0 matching files"), {}},
        {R"({"paths":["a.ts"]})", QStringLiteral("1 matching files"), {"a.ts"}},
        {R"({"paths":["b.ts","a.ts"]})", QStringLiteral("2 matching files"), {"b.ts", "a.ts"}},
    };
    for (const Case &shown : cases) {
        auto sheet = matching(item({"**"}), fakeMatcher("reply", shown.reply));
        ASSERT_TRUE(waitUntil([&] { return scanned(*sheet); })) << shown.reply;
        EXPECT_EQ(shownText(*sheet, "count"), shown.count) << shown.reply;
        std::vector<std::string> rows;
        for (const QLabel *path : sheet->findChildren<QLabel *>(QStringLiteral("path")))
            rows.push_back(path->text().toStdString());
        EXPECT_EQ(rows, shown.paths) << shown.reply;
    }
}

TEST_F(GovernanceSheetsTest, AFailedScanShowsItsSentenceInPlaceOfTheList)
{
    auto sheet = matching(item({"src/**"}), fakeMatcher("sentence"));
    ASSERT_TRUE(waitUntil([&] { return scanned(*sheet); }));
    EXPECT_FALSE(sheet->paths());
    EXPECT_EQ(shownText(*sheet, "matchingError"), QStringLiteral("These globs could not be read.\n"));
    EXPECT_FALSE(sheet->findChild<QWidget *>(QStringLiteral("loading"))->isVisibleTo(sheet.get()));
    EXPECT_TRUE(sheet->findChild<QLabel *>(QStringLiteral("matchingError"))->textInteractionFlags()
                & Qt::TextSelectableByMouse);
}

TEST_F(GovernanceSheetsTest, ALongListMakesItsRowsAsTheyScrollIntoView)
{
    std::string reply = R"({"paths":[)";
    for (int index = 0; index < 250; ++index)
        reply += (index ? ",\"" : "\"") + std::string("src/f") + std::to_string(index) + ".ts\"";
    reply += "]}";
    auto sheet = matching(item({"src/**"}), fakeMatcher("reply", reply));
    sheet->show();
    ASSERT_TRUE(waitUntil([&] { return scanned(*sheet); }));
    EXPECT_EQ(shownText(*sheet, "count"), QStringLiteral("250 matching files"));
    EXPECT_EQ(sheet->shownRows(), 100);
    auto *scroll = sheet->findChild<QScrollArea *>(QStringLiteral("matchingList"));
    for (int turn = 0; turn < 5 && sheet->shownRows() < 250; ++turn) {
        QApplication::processEvents();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }
    EXPECT_EQ(sheet->shownRows(), 250);
}

TEST_F(GovernanceSheetsTest, DoneAndEscapeBothCloseTheSheets)
{
    auto sheet = matching(item({}), realMatcher());
    sheet->findChild<QPushButton *>(QStringLiteral("done"))->click();
    testing::keyClick(sheet.get(), Qt::Key_Escape);
    ManualClock clock;
    GovernanceGitHistory history(project, item({}), clock, [this] { ++closes; });
    testing::keyClick(&history, Qt::Key_Escape);
    EXPECT_EQ(closes, 3);
    ASSERT_TRUE(waitUntil([&] { return history.error().has_value(); }));
}

class GovernanceGitHistoryTest : public GovernanceSheetsTest {
protected:
    ManualClock clock;

    std::unique_ptr<GovernanceGitHistory> history(const fs::path &folder, const fs::path &file)
    {
        GovernanceItem shown = item({});
        shown.url = file;
        auto sheet = std::make_unique<GovernanceGitHistory>(folder, shown, clock, [] {});
        EXPECT_TRUE(waitUntil([&] { return sheet->commits() || sheet->error(); }));
        return sheet;
    }
    static std::vector<std::string> subjects(const GovernanceGitHistory &sheet)
    {
        std::vector<std::string> listed;
        for (const GitCommitRow *row : sheet.rows())
            listed.push_back(row->commit().subject);
        return listed;
    }
};

TEST_F(GovernanceGitHistoryTest, AFileInAProjectInsideALargerRepositoryListsItsCommitsFromBeforeItsRename)
{
    // The repository's top is the folder above the project.
    setUpGit(root, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    writeTestFile(project / "docs/old-name.md", "---\nname: Money\n---\nWhole cents.\n");
    writeTestFile(root / "other.txt", "x\n");
    setUpGit(root, {QStringLiteral("add"), QStringLiteral(".")});
    setUpGit(root, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("Add money")});
    setUpGit(root, {QStringLiteral("mv"), QStringLiteral("shop/docs/old-name.md"), QStringLiteral("shop/docs/money.md")});
    setUpGit(root, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("Rename money")});
    writeTestFile(root / "other.txt", "y\n");
    setUpGit(root, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-am"), QStringLiteral("Other")});

    const auto sheet = history(project, project / "docs/money.md");
    ASSERT_FALSE(sheet->error()) << *sheet->error();
    EXPECT_EQ(sheet->root(), root);
    EXPECT_EQ(subjects(*sheet), (std::vector<std::string>{"Rename money", "Add money"}));
    EXPECT_EQ(shownText(*sheet, "noCommits"), QString());
}

TEST_F(GovernanceGitHistoryTest, AFolderOutsideGitAndARepositoryWithoutCommitsSayWhy)
{
    writeTestFile(project / "docs/money.md", "---\nname: Money\n---\n");
    const auto outside = history(project, project / "docs/money.md");
    EXPECT_EQ(outside->error(), "This project is not a Git repository.");
    EXPECT_FALSE(outside->commits());
    EXPECT_EQ(shownText(*outside, "historyError"), QStringLiteral("This project is not a Git repository."));

    setUpGit(project, {QStringLiteral("init"), QStringLiteral("-q")});
    const auto unborn = history(project, project / "docs/money.md");
    ASSERT_FALSE(unborn->error()) << *unborn->error();
    EXPECT_TRUE(unborn->commits()->empty());
    unborn->show();
    EXPECT_EQ(shownText(*unborn, "noCommits"), QStringLiteral("This file has no commits yet."));
}

class GovernanceReadmeNoticeTest : public GovernanceSheetsTest {
protected:
    NotificationHub hub;
    GovernanceUpdates updates{hub};

    fs::path principlesProject(const std::string &name, const std::string &readme) const
    {
        const fs::path folder = root / name;
        writeFileAtomically(folder / "docs/money.md", "---\nname: Money\n---\nWhole cents.\n");
        writeFileAtomically(folder / "README.md", readme);
        return folder;
    }
};

TEST_F(GovernanceReadmeNoticeTest, EachProjectShowsItsOwnFailureUntilARetrySucceeds)
{
    const fs::path shop = principlesProject("shop", "# Shop \xff\n");
    const fs::path till = principlesProject("till", "# Till\n<!-- quorl:docs-start -->\n");
    GovernanceReadmeNotice shopNotice(shop, updates);
    GovernanceReadmeNotice tillNotice(till, updates);
    EXPECT_EQ(shopNotice.text(), QString());

    updates.sync(GovernanceStore(shop, GovernanceKind::principles));
    updates.sync(GovernanceStore(till, GovernanceKind::principles));
    const QString lead = QStringLiteral("Your principle changes were saved. README update needs attention: ");
    const QString shopFailure = lead + QStringLiteral("The README is not UTF-8 text, so its principles table was "
                                                      "not updated. Fix the README's encoding, then retry.");
    const QString tillFailure = lead + QStringLiteral("The README contains incomplete or duplicated Quorl markers. "
                                                      "Repair those markers and retry; the README was not changed.");
    EXPECT_EQ(shopNotice.text(), shopFailure);
    EXPECT_EQ(tillNotice.text(), tillFailure);

    writeFileAtomically(shop / "README.md", "# Shop\n");
    shopNotice.findChild<QPushButton *>(QStringLiteral("retryReadme"))->click();
    EXPECT_EQ(shopNotice.text(), QString());
    EXPECT_NE(readWholeFile(shop / "README.md").find("Money"), std::string::npos);
    EXPECT_EQ(tillNotice.text(), tillFailure);
    // A retry that fails again shows the new sentence.
    writeFileAtomically(till / "README.md", "# Till \xff\n");
    tillNotice.retry();
    EXPECT_EQ(tillNotice.text(), lead + QStringLiteral("The README is not UTF-8 text, so its principles table was "
                                                       "not updated. Fix the README's encoding, then retry."));
    EXPECT_EQ(updates.readmeFailures().size(), 1u);
}

} // namespace
} // namespace quorl::testing
