#include "app/conversations/conversation_runtime.h"
#include "conversations/transcript/transcript_entry.h"
#include "conversations/views/composer/attachment_preview.h"
#include "conversations/views/conversation_archive_list.h"
#include "platform/desktop/file_reveal.h"
#include "support/manual_clock.h"
#include "support/views/layout_passes.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

class ArchiveRecordingReveal final : public FileReveal {
public:
    std::vector<QUrl> revealed;
    void reveal(const QUrl &file) override { revealed.push_back(file); }
};

class ArchiveListTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    fs::path root = fs::path(temporary.path().toStdString()) / "state";
    ManualClock clock;
    std::shared_ptr<ConversationRuntime> runtime = std::make_shared<ConversationRuntime>(
        Conversation::create(Provider::claude, "/work/p", clock.now()), clock);
    std::shared_ptr<ArchiveRecordingReveal> reveal = std::make_shared<ArchiveRecordingReveal>();

    ArchiveListTest() { fs::create_directories(root / "archives"); }

    fs::path archived(const std::string &name, const std::string &text) const
    {
        const fs::path file = root / "archives" / name;
        std::ofstream(file) << text;
        return file;
    }
    void put(const std::string &id, std::optional<TranscriptArchive> archive)
    {
        TranscriptEntry entry;
        entry.id = id;
        entry.role = "Tool";
        entry.text = "[Quorl pruned …]";
        entry.archive = std::move(archive);
        runtime->put(entry);
        clock.advance(ConversationRuntime::publicationDelay);
        QCoreApplication::processEvents();
    }
    static std::vector<QWidget *> rows(const QWidget &list)
    {
        std::vector<QWidget *> found;
        for (QWidget *row : list.findChildren<QWidget *>(QStringLiteral("archive")))
            if (!row->isHidden())
                found.push_back(row);
        return found;
    }
    static QLabel *label(const QWidget &widget, const char *name)
    {
        return widget.findChild<QLabel *>(QString::fromLatin1(name));
    }
    static void click(QWidget &row, const char *name)
    {
        row.findChild<QPushButton *>(QString::fromLatin1(name))->click();
    }
};

TEST_F(ArchiveListTest, WithoutArchivesOnlyTheTitleAndTheEmptyTextShow)
{
    put("plain", std::nullopt);
    ConversationArchiveList list(runtime, {root}, reveal);
    EXPECT_EQ(label(list, "title")->text(), QStringLiteral("Archives in loaded history"));
    EXPECT_FALSE(label(list, "empty")->isHidden());
    EXPECT_EQ(label(list, "empty")->text(),
              QStringLiteral("No archive references in the loaded messages. This is not a count of all saved archives."));
    EXPECT_TRUE(label(list, "footnote")->isHidden());
    EXPECT_TRUE(label(list, "error")->isHidden());
    EXPECT_TRUE(rows(list).empty());
}

TEST_F(ArchiveListTest, ListsEachArchiveInTranscriptOrderWithItsKind)
{
    ConversationArchiveList list(runtime, {root}, reveal);
    const std::pair<const char *, const char *> kinds[] = {
        {"image", "Image"},        {"document", "Document"},          {"tool_result", "Tool result"},
        {"thinking trace", "Tool result"}, {"tool_result payload", "Tool result"},
    };
    int index = 0;
    for (const auto &[kind, label] : kinds)
        put("entry-" + std::to_string(index++),
            TranscriptArchive{kind, (root / "archives" / (std::string("payload-") + kind + ".txt")).string(), 10, 3});
    put("plain", std::nullopt);

    const std::vector<QWidget *> shown = rows(list);
    ASSERT_EQ(shown.size(), std::size(kinds));
    for (std::size_t row = 0; row < shown.size(); ++row) {
        EXPECT_EQ(label(*shown[row], "kind")->text(), QString::fromUtf8(kinds[row].second));
        EXPECT_EQ(label(*shown[row], "file")->text(), QStringLiteral("payload-") + QString::fromUtf8(kinds[row].first)
                                                            + QStringLiteral(".txt"));
    }
    EXPECT_TRUE(label(list, "empty")->isHidden());
    EXPECT_FALSE(label(list, "footnote")->isHidden());
    EXPECT_EQ(label(list, "footnote")->text(),
              QStringLiteral("Inspecting an archive does not restore it to the agent\u2019s context."));
}

// Drawn anew at each change of a long conversation, the archives were laid
// out some eight times over as each row was shown on its own (about a
// hundred moves and resizes for each archive); filled hidden, once.
TEST_F(ArchiveListTest, ManyArchivesAreLaidOutTogether)
{
    constexpr int archiveCount = 200;
    ConversationArchiveList list(runtime, {root}, reveal);
    list.show();
    QCoreApplication::processEvents();
    TranscriptEntries entries;
    for (int index = 0; index < archiveCount; ++index) {
        TranscriptEntry entry;
        entry.id = "entry-" + std::to_string(index);
        entry.role = "Tool";
        entry.archive = TranscriptArchive{"image", (root / "archives" / entry.id).string(), 10, 3};
        entries.push_back(std::move(entry));
    }
    const LayoutPasses passes(list);
    runtime->replace(entries);
    clock.advance(ConversationRuntime::publicationDelay);
    ASSERT_TRUE(waitUntil([&] { return rows(list).size() == std::size_t(archiveCount); }));
    // A row and what it holds are moved and sized for each layout of the
    // list: a layout or two of every row.
    EXPECT_LT(passes.count(), 30 * archiveCount);
}

TEST_F(ArchiveListTest, InspectPreviewsThePayloadUntilTheSheetCloses)
{
    const fs::path file = archived("result.txt", "the archived tool output");
    put("entry", TranscriptArchive{"tool_result", file.string(), 24, 6});
    ConversationArchiveList list(runtime, {root}, reveal);
    list.show();
    click(*rows(list).front(), "inspect");
    ASSERT_TRUE(waitUntil([&] { return list.selected().has_value(); }));
    EXPECT_EQ(list.selected()->data, QByteArray("the archived tool output"));
    auto *sheet = list.findChild<QDialog *>(QStringLiteral("archivePreview"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(sheet->findChild<AttachmentPreview *>(), nullptr);
    sheet->reject();
    EXPECT_FALSE(list.selected());
    EXPECT_FALSE(list.error());
}

TEST_F(ArchiveListTest, FailuresShowTheLatestSentenceAndASuccessLeavesIt)
{
    const fs::path kept = archived("kept.txt", "here");
    put("gone", TranscriptArchive{"image", (root / "archives" / "gone.png").string(), 10, 3});
    put("outside", TranscriptArchive{"document", (fs::path(temporary.path().toStdString()) / "elsewhere.pdf").string(),
                                     10, 3});
    put("kept", TranscriptArchive{"tool_result", kept.string(), 4, 1});
    std::ofstream(fs::path(temporary.path().toStdString()) / "elsewhere.pdf") << "%PDF";
    ConversationArchiveList list(runtime, {root}, reveal);
    const std::vector<QWidget *> shown = rows(list);
    ASSERT_EQ(shown.size(), 3u);
    QLabel *error = label(list, "error");

    click(*shown[0], "inspect");
    ASSERT_TRUE(waitUntil([&] { return list.error().has_value(); }));
    EXPECT_EQ(*list.error(), "The saved archive could not be found.");
    EXPECT_FALSE(error->isHidden());

    click(*shown[1], "reveal");
    ASSERT_TRUE(waitUntil([&] { return list.error() == "The archive is missing."; }));
    EXPECT_EQ(error->text(), QStringLiteral("The archive is missing."));
    EXPECT_TRUE(reveal->revealed.empty());

    click(*shown[2], "reveal");
    ASSERT_TRUE(waitUntil([&] { return !reveal->revealed.empty(); }));
    EXPECT_EQ(reveal->revealed, std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(kept.string()))});
    EXPECT_EQ(error->text(), QStringLiteral("The archive is missing."));
    EXPECT_FALSE(error->isHidden());
}

} // namespace
} // namespace quorl::testing
