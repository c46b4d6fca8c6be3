#include "app/conversations/conversation_runtime.h"
#include "conversations/views/inspector/conversation_file_diff.h"
#include "conversations/views/inspector/conversation_files.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "core/quorl_error.h"
#include "platform/desktop/file_reveal.h"
#include "support/control_character_paths.h"
#include "support/git_setup.h"
#include "support/manual_clock.h"
#include "support/views/canned_git_reads.h"
#include "support/views/layout_passes.h"
#include "support/views/recording_documents.h"
#include "support/wait_until.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUrl>

#include <filesystem>
#include <fstream>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct ShownRow {
    std::string path;
    std::string status;
    bool diff;
    bool open;
    bool operator==(const ShownRow &) const = default;
};

std::ostream &operator<<(std::ostream &out, const ShownRow &row)
{
    return out << row.path << " " << row.status << (row.diff ? " diff" : "") << (row.open ? " open" : "");
}

class ConversationFilesTest : public ::testing::Test {
protected:
    ManualClock clock;
    RecordingDocuments documents;
    std::shared_ptr<RecordingReveal> reveal = std::make_shared<RecordingReveal>();
    std::shared_ptr<CannedGitReads> canned = std::make_shared<CannedGitReads>();

    std::shared_ptr<ConversationRuntime> runtime(const std::string &project, const TranscriptEntries &entries = {})
    {
        auto made = std::make_shared<ConversationRuntime>(Conversation::create(Provider::claude, project, clock.now()),
                                                          clock);
        made->replace(entries);
        return made;
    }

    std::unique_ptr<ConversationFiles> panel(std::shared_ptr<ConversationRuntime> runtime,
                                             std::shared_ptr<const ConversationGitReads> git, bool preview = false)
    {
        auto made = std::make_unique<ConversationFiles>(
            std::move(runtime), preview, ConversationFilesServices{std::move(git), documents, reveal, clock});
        made->show();
        EXPECT_TRUE(waitUntil([&] { return !made->loading(); }));
        return made;
    }

    static std::vector<ShownRow> rows(const ConversationFiles &panel)
    {
        std::vector<ShownRow> shown;
        for (QWidget *row : panel.findChildren<QWidget *>(QStringLiteral("fileRow")))
            shown.push_back({row->findChild<QLabel *>(QStringLiteral("path"))->text().toStdString(),
                             row->findChild<QLabel *>(QStringLiteral("status"))->text().toStdString(),
                             row->findChild<QAbstractButton *>(QStringLiteral("diff"))->isEnabled(),
                             row->findChild<QAbstractButton *>(QStringLiteral("open"))->isEnabled()});
        return shown;
    }

    static QString text(const QWidget &panel, const char *name)
    {
        return panel.findChild<QLabel *>(QLatin1String(name))->text();
    }

    static QAction *action(const ConversationFiles &panel, int row, const char *text)
    {
        for (QAction *each : panel.findChildren<QWidget *>(QStringLiteral("fileRow")).at(row)->actions())
            if (each->text() == QLatin1String(text))
                return each;
        return nullptr;
    }
};

TEST_F(ConversationFilesTest, ListsTouchedFilesWithTheirGitStatusAndActsOnThem)
{
    QTemporaryDir temporary;
    const fs::path root = fs::canonical(temporary.path().toStdString());
    setUpGit(root, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    writeTestFile(root / "src" / "main.c", "int main;\n");
    setUpGit(root, {QStringLiteral("add"), QStringLiteral(".")});
    setUpGit(root, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("One")});
    writeTestFile(root / "src" / "main.c", "int main(void);\n");
    writeTestFile(root / "notes.md", "new\n");
    auto conversation = runtime(root.string(), {editEntry("1", (root / "src" / "main.c").string()), editEntry("2", "notes.md"),
                                                editEntry("3", "/elsewhere/file.txt"), editEntry("4", "src/main.c")});
    auto files = panel(conversation, std::make_shared<ConversationGit>(clock));

    EXPECT_EQ(text(*files, "branch"), QStringLiteral("main"));
    EXPECT_EQ(text(*files, "count"), QStringLiteral("3"));
    EXPECT_FALSE(files->findChild<QLabel *>(QStringLiteral("gitError"))->isVisibleTo(files.get()));
    EXPECT_EQ(rows(*files), (std::vector<ShownRow>{{"/elsewhere/file.txt", "No git changes", true, true},
                                                   {"notes.md", "Untracked", true, true},
                                                   {"src/main.c", "Working changes", true, true}}));

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    action(*files, 2, "Copy path")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("src/main.c"));
    files->findChildren<QWidget *>(QStringLiteral("fileRow")).at(2)->findChild<QAbstractButton *>(QStringLiteral("open"))->click();
    action(*files, 1, "Reveal in the file manager")->trigger();
    const QString rootText = QString::fromStdString(root.string());
    EXPECT_EQ(documents.opened, (std::vector<QUrl>{QUrl::fromLocalFile(rootText + QStringLiteral("/src/main.c"))}));
    EXPECT_EQ(reveal->revealed, (std::vector<QUrl>{QUrl::fromLocalFile(rootText + QStringLiteral("/notes.md"))}));

    // The list follows the transcript; statuses wait for the next refresh.
    writeTestFile(root / "later.txt", "later\n");
    TranscriptEntries entries = conversation->entries();
    entries.push_back(editEntry("5", "later.txt"));
    conversation->replace(entries);
    ASSERT_TRUE(waitUntil([&] { return rows(*files).size() == 4; }));
    EXPECT_EQ(rows(*files)[1], (ShownRow{"later.txt", "No git changes", true, true}));
    files->findChild<QPushButton *>(QStringLiteral("refreshGit"))->click();
    ASSERT_TRUE(waitUntil([&] { return !files->loading(); }));
    EXPECT_EQ(rows(*files)[1], (ShownRow{"later.txt", "Untracked", true, true}));
}

TEST_F(ConversationFilesTest, AFailedReadSaysWhyAndLeavesOnlyTheFileActions)
{
    QTemporaryDir plain;
    auto conversation = runtime(plain.path().toStdString(), {editEntry("1", "a.txt")});
    auto files = panel(conversation, std::make_shared<ConversationGit>(clock));

    EXPECT_TRUE(text(*files, "gitError").startsWith(QStringLiteral("fatal: not a git repository")));
    EXPECT_TRUE(files->findChild<QLabel *>(QStringLiteral("gitError"))->isVisibleTo(files.get()));
    EXPECT_EQ(text(*files, "branch"), QStringLiteral("Branch unavailable"));
    EXPECT_EQ(rows(*files), (std::vector<ShownRow>{{"a.txt", "Unknown", false, true}}));
    EXPECT_TRUE(action(*files, 0, "Reveal in the file manager")->isEnabled());
}

TEST_F(ConversationFilesTest, AConversationWithoutEditsSaysSo)
{
    canned->onSnapshot = [](const std::string &) { return ConversationGitSnapshot{"main", {}, "/work/app", ""}; };
    auto conversation = runtime("/work/app");
    auto files = panel(conversation, canned);

    EXPECT_EQ(text(*files, "count"), QStringLiteral("0"));
    EXPECT_TRUE(files->findChild<QLabel *>(QStringLiteral("emptyNote"))->isVisibleTo(files.get()));
    EXPECT_TRUE(rows(*files).empty());
}

// A file the agent touched is named as the repository names it: a line feed
// broke its row's name in two, and a right-to-left override turned
// "invoice\u202efdp.exe" into one that read as ending in "exe.pdf". The row
// draws its control characters as the Git page does, and copies the path;
// the branch's name shows them too.
TEST_F(ConversationFilesTest, ControlCharactersOfATouchedPathShowAsTheirPictures)
{
    for (const auto &each : controlCharacterPaths) {
        SCOPED_TRACE(each.path);
        // Git lets a branch's name hold the characters that turn text round.
        const std::string branch = each.path;
        canned->onSnapshot = [branch](const std::string &) {
            return ConversationGitSnapshot{branch, {}, "/work/app", ""};
        };
        auto conversation = runtime("/work/app", {editEntry("1", each.path)});
        auto files = panel(conversation, canned);
        EXPECT_EQ(text(*files, "branch").toStdString(), each.shown);
        ASSERT_EQ(rows(*files).size(), 1u);
        EXPECT_EQ(rows(*files)[0].path, each.shown);
        action(*files, 0, "Copy path")->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), each.path);
        // And so does the head of its diff sheet.
        files->selectFile(each.path);
        ConversationFileDiff *sheet = files->diffSheet();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(waitUntil([&] { return !sheet->loading(); }));
        EXPECT_EQ(text(*sheet, "filePath").toStdString(), each.shown);
        EXPECT_TRUE(std::string(each.shown).ends_with(text(*sheet, "fileName").toStdString()));
        sheet->findChild<QPushButton *>(QStringLiteral("done"))->click();
    }
}

// An agent that touched a thousand files held the window for seconds at
// each of its edits: each row shown on its own laid the panel out with
// every row before it again.
TEST_F(ConversationFilesTest, ManyTouchedFilesAreLaidOutTogether)
{
    constexpr int fileCount = 300;
    TranscriptEntries entries;
    for (int index = 0; index < fileCount; ++index)
        entries.push_back(editEntry(std::to_string(index), "/elsewhere/file" + std::to_string(index) + ".txt"));
    auto conversation = runtime("/elsewhere/project");
    auto files = panel(conversation, canned);
    const LayoutPasses passes(*files);
    conversation->replace(entries);
    ASSERT_TRUE(waitUntil([&] { return rows(*files).size() == std::size_t(fileCount); }));
    // A row and what it holds are moved and sized for each layout of the
    // panel: a few layouts of every row, not one of every row for each row.
    EXPECT_LT(passes.count(), 30 * fileCount);
}

TEST_F(ConversationFilesTest, PreviewShowsSampleStatusesAndOpensNothing)
{
    canned->onSnapshot = [](const std::string &) -> ConversationGitSnapshot { throw QuorlError("Not asked."); };
    auto conversation = runtime("/work/app", {editEntry("1", "src/conversations/views/conversation_view.cpp"),
                                              editEntry("2", "tests/conversations/views/conversation_view_test.cpp")});
    auto files = panel(conversation, canned, true);

    EXPECT_TRUE(canned->snapshotsAsked.empty());
    EXPECT_EQ(text(*files, "branch"), QStringLiteral("preview/conversation"));
    EXPECT_EQ(rows(*files),
              (std::vector<ShownRow>{{"src/conversations/views/conversation_view.cpp", "Working changes", true, false},
                                     {"tests/conversations/views/conversation_view_test.cpp", "Untracked", true, false}}));
    EXPECT_FALSE(action(*files, 0, "Reveal in the file manager")->isEnabled());
    EXPECT_TRUE(action(*files, 0, "Copy path")->isEnabled());

    files->selectFile("src/conversations/views/conversation_view.cpp");
    ConversationFileDiff *sheet = files->diffSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->source(), ConversationFileDiff::sampleDiff);
    EXPECT_NE(sheet->pane().textView().toPlainText().indexOf(QStringLiteral("Sample diff")), -1);
    sheet->setStaged(true);
    EXPECT_TRUE(sheet->source().empty());
}

TEST_F(ConversationFilesTest, ANewProjectFolderIsReadAfresh)
{
    canned->onSnapshot = [](const std::string &project) { return ConversationGitSnapshot{project, {}, project, ""}; };
    auto conversation = runtime("/work/one");
    auto files = panel(conversation, canned);
    Conversation record = conversation->record();
    record.project = "/work/two";
    conversation->setRecord(record);

    ASSERT_TRUE(waitUntil([&] { return canned->snapshotsAsked.size() == 2; }));
    EXPECT_EQ(canned->snapshotsAsked, (std::vector<std::string>{"/work/one", "/work/two"}));
    ASSERT_TRUE(waitUntil([&] { return text(*files, "branch") == QStringLiteral("/work/two"); }));
    EXPECT_EQ(text(*files, "folder"), QStringLiteral("/work/two"));
}

TEST_F(ConversationFilesTest, TheDiffSheetShowsEachViewOfARealFile)
{
    QTemporaryDir temporary;
    const fs::path root = fs::canonical(temporary.path().toStdString());
    setUpGit(root, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    writeTestFile(root / "staged.txt", "one\n");
    setUpGit(root, {QStringLiteral("add"), QStringLiteral(".")});
    setUpGit(root, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("One")});
    writeTestFile(root / "staged.txt", "two\n");
    setUpGit(root, {QStringLiteral("add"), QStringLiteral("staged.txt")});
    writeTestFile(root / "untracked.txt", "new\n");
    auto conversation = runtime(root.string(), {editEntry("1", "staged.txt"), editEntry("2", "untracked.txt")});
    auto files = panel(conversation, std::make_shared<ConversationGit>(clock));
    struct Case {
        std::string path;
        bool staged;
        bool diff;
    };
    const std::vector<Case> cases{
        {"staged.txt", false, false}, {"staged.txt", true, true}, {"untracked.txt", false, false},
        {"untracked.txt", true, false}};
    for (const Case &test : cases) {
        SCOPED_TRACE(test.path + (test.staged ? " staged" : " working"));
        files->selectFile(test.path);
        ConversationFileDiff *sheet = files->diffSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(files->selectedFile(), test.path);
        // Each load ends before the next starts, so no read outlives the test.
        ASSERT_TRUE(waitUntil([&] { return !sheet->loading(); }));
        sheet->setStaged(test.staged);
        ASSERT_TRUE(waitUntil([&] { return !sheet->loading(); }));
        EXPECT_FALSE(sheet->error());
        EXPECT_EQ(sheet->findChild<QWidget *>(QStringLiteral("diffPane"))->isVisibleTo(sheet), test.diff);
        EXPECT_EQ(sheet->findChild<QWidget *>(QStringLiteral("noDiff"))->isVisibleTo(sheet), !test.diff);
        if (test.diff) {
            const QString shown = sheet->pane().textView().toPlainText();
            EXPECT_NE(shown.indexOf(QStringLiteral("Git diff")), -1) << shown.toStdString();
            EXPECT_NE(shown.indexOf(QStringLiteral("+two")), -1) << shown.toStdString();
        }
    }
    files->diffSheet()->findChild<QPushButton *>(QStringLiteral("done"))->click();
    EXPECT_FALSE(files->diffSheet());
    EXPECT_FALSE(files->selectedFile());
}

TEST_F(ConversationFilesTest, TheSheetShowsTheLatestViewAndFailuresInPlace)
{
    canned->onSnapshot = [](const std::string &) { return ConversationGitSnapshot{"main", {}, "/work/app", ""}; };
    canned->clock = &clock;
    canned->diffDelay = [](bool staged) { return staged ? Duration::zero() : Duration(10s); };
    canned->onDiff = [](const std::string &, bool staged) -> std::string {
        if (staged)
            throw QuorlError("This diff is too large to preview. Open the file to inspect it.");
        return "@@ -1 +1 @@\n-a\n+b\n";
    };
    auto conversation = runtime("/work/app", {editEntry("1", "a.txt")});
    auto files = panel(conversation, canned);
    files->selectFile("a.txt");
    ConversationFileDiff *sheet = files->diffSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->loading());

    sheet->setStaged(true);
    ASSERT_TRUE(waitUntil([&] { return !sheet->loading(); }));
    clock.advance(10s);
    QCoreApplication::processEvents();

    EXPECT_EQ(sheet->error(), "This diff is too large to preview. Open the file to inspect it.");
    EXPECT_TRUE(sheet->source().empty());
    EXPECT_TRUE(sheet->findChild<QLabel *>(QStringLiteral("diffError"))->isVisibleTo(sheet));
}

} // namespace
} // namespace quorl::testing
