#include "conversations/composer/conversation_attachment.h"
#include "conversations/transcript/transcript_archive.h"
#include "core/quorl_error.h"
#include "support/swapped_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <set>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorl {
namespace {

TEST(TranscriptArchive, ReadsEachMarkForm)
{
    struct Case {
        std::string text;
        std::optional<TranscriptArchive> archive;
    };
    const std::vector<Case> cases{
        {"[Quorl pruned image (12.5 KB, ~3,400 tok) \u2014 Read /tmp/a/i.png to restore] rest",
         TranscriptArchive{"image", "/tmp/a/i.png", 12800, 3400}},
        {"[Quorl pruned thinking trace \u2014 recoverable at /tmp/t.txt (1.5 KB, ~10 tokens)",
         TranscriptArchive{"thinking trace", "/tmp/t.txt", 1536, 10}},
        {"[Quorl pruned tool_result payload (2 pieces, 0.0004 KB, ~5 tok)\n  \u00B7 p1 /tmp/arch/p1.json\n  \u00B7 p2 /x/p2",
         TranscriptArchive{"tool_result", "/tmp/arch", 0, 5}},
        {"[Quorl pruned tool_result payload (1 piece, 1 KB, ~5 tok)", TranscriptArchive{"tool_result", "", 1024, 5}},
        {"[Quorl pruned tool_result payload \u2014 3 archived pieces (4 KB, ~9 tokens saved)\n  \u00B7 a /d/a.json (1 KB)",
         TranscriptArchive{"tool_result", "/d", 4096, 9}},
        {"[Quorl pruned image (1.2.3 KB, ~3 tok) \u2014 Read /a to restore]", std::nullopt},
        {"[Quorl pruned image (1 KB, ~,, tok) \u2014 Read /a to restore]", std::nullopt},
        {"[Quorl pruned image (1 KB, ~99999999999999999999 tok) \u2014 Read /a to restore]", std::nullopt},
        {" [Quorl pruned image (1 KB, ~3 tok) \u2014 Read /a to restore]", std::nullopt},
        {"ordinary text", std::nullopt},
    };
    for (const Case &test : cases)
        EXPECT_EQ(TranscriptArchive::parse(test.text), test.archive) << test.text;
}

TEST(TranscriptArchive, SummarisesInDecimalUnitsAndTheLocalesGrouping)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case {
        TranscriptArchive archive;
        std::string summary;
    };
    const std::vector<Case> cases{
        {{"image", "/a", 12800, 3400}, "Image pruned · 12.8 kB · ~3,400 tokens saved"},
        {{"document", "/a", 2'500'000, 1'234'567}, "Document pruned · 2.5 MB · ~1,234,567 tokens saved"},
        {{"thinking trace", "/a", 512, 0}, "Tool result pruned · 512 bytes · ~0 tokens saved"},
        {{"tool_result", "", 1000, 7}, "Tool result pruned · 1.0 kB · ~7 tokens saved"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.archive.summary(english), c.summary);
    EXPECT_EQ(TranscriptArchive({"image", "/a", 0, 1234}).summary(QLocale(QLocale::German, QLocale::Germany)),
              "Image pruned · 0 Bytes · ~1.234 tokens saved");
}

void writeBytes(const std::filesystem::path &path, const QByteArray &bytes, qint64 size = -1)
{
    std::filesystem::create_directories(path.parent_path());
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
    if (size >= 0) {
        ASSERT_TRUE(file.resize(size));
    }
}

// The state directory and a Claude configuration folder, and a folder
// outside both that a forged mark might name.
class TranscriptArchiveFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const std::filesystem::path base = std::filesystem::canonical(m_dir.path().toStdString());
        state = base / "state";
        claude = base / "claude";
        outside = base / "outside";
        writeBytes(state / "archives" / "notes.TXT", "plain words\n");
        writeBytes(state / "archives" / "shot.PNG", QByteArray("\0\1\2", 3));
        writeBytes(state / "archives" / "binary.log", QByteArray("a\0b", 3));
        writeBytes(state / "archives" / "latin.txt", QByteArray("caf\xe9"));
        writeBytes(state / "archives" / "exact.pdf", "", 33'554'432);
        writeBytes(state / "archives" / "over.pdf", "", 33'554'433);
        writeBytes(claude / "projects" / "p" / "t.json", "{}");
        writeBytes(outside / "secret.txt", "private");
        std::filesystem::create_directories(state / "archives" / "pieces");
        std::filesystem::create_directory_symlink(outside, state / "archives" / "escape");
        std::filesystem::create_symlink(outside / "secret.txt", state / "archives" / "linked.txt");
        std::filesystem::create_directory_symlink(claude, base / "claude-link");
        roots = {state, base / "claude-link"};
    }

    TranscriptArchive archive(const std::filesystem::path &path) const { return {"document", path.string(), 1, 1}; }

    std::filesystem::path state, claude, outside;
    std::vector<std::filesystem::path> roots;

private:
    QTemporaryDir m_dir;
};

TEST_F(TranscriptArchiveFiles, RevealsOnlyItemsInsideTheArchiveFolders)
{
    struct Case {
        std::string path;
        bool revealed;
    };
    const std::vector<Case> cases{
        {(state / "archives" / "notes.TXT").string(), true},
        {(state / "archives" / "pieces").string(), true},
        {(claude / "projects" / "p" / "t.json").string(), true},
        {(outside / "secret.txt").string(), false},
        {(state / "archives" / "escape" / "secret.txt").string(), false},
        {(state / "archives" / "linked.txt").string(), false},
        {(state / "archives" / ".." / ".." / "outside" / "secret.txt").string(), false},
        {state.string(), false},
        {(state / "archives" / "missing.txt").string(), false},
        {"archives/notes.TXT", false},
        {std::string("/tmp/a\0b", 8), false},
        {"", false},
    };
    for (const Case &c : cases) {
        const std::optional<QUrl> url = archive(c.path).revealURL(roots);
        EXPECT_EQ(url.has_value(), c.revealed) << c.path;
        if (url) {
            EXPECT_EQ(url->toLocalFile().toStdString(), c.path);
        }
        if (!c.revealed) {
            try {
                archive(c.path).previewAttachment(roots);
                ADD_FAILURE() << c.path;
            } catch (const QuorlError &error) {
                EXPECT_EQ(std::string(error.what()), "The saved archive could not be found.") << c.path;
            }
        }
    }
    EXPECT_FALSE(archive(state / "archives" / "notes.TXT").revealURL({}));
}

TEST_F(TranscriptArchiveFiles, PreviewsWithinTheLimitAndNamesTheMediaType)
{
    struct Case {
        const char *name;
        std::string mediaType;
        std::string failure;
    };
    const std::vector<Case> cases{
        {"notes.TXT", "text/plain", ""},
        {"shot.PNG", "image/png", ""},
        {"exact.pdf", "application/pdf", ""},
        {"over.pdf", "", "This archive is too large for an inline preview. Use Reveal to inspect it."},
        {"binary.log", "", "This archive is not a supported image, PDF or UTF-8 text file. Use Reveal to inspect it."},
        {"latin.txt", "", "This archive is not a supported image, PDF or UTF-8 text file. Use Reveal to inspect it."},
        {"pieces", "", "This archive contains several files. Use Reveal to inspect its folder."},
    };
    for (const Case &c : cases) {
        const std::filesystem::path path = state / "archives" / c.name;
        try {
            const ConversationAttachment attachment = archive(path).previewAttachment(roots);
            EXPECT_EQ(attachment.mediaType, c.mediaType) << c.name;
            EXPECT_EQ(attachment.id, path.string());
            EXPECT_EQ(attachment.path, path);
            EXPECT_EQ(attachment.name, c.name);
            EXPECT_EQ(qint64(attachment.data.size()), qint64(std::filesystem::file_size(path)));
            EXPECT_TRUE(c.failure.empty()) << c.name;
        } catch (const QuorlError &error) {
            EXPECT_EQ(std::string(error.what()), c.failure) << c.name;
        }
    }
}

// What stands at the archive's name may change while it is previewed: a
// pipe put there after its type was looked at held the read for ever, and
// a loop of symbolic links threw the file system's own exception in place
// of a sentence naming the file.
TEST_F(TranscriptArchiveFiles, PreviewOfAnArchiveSwappedMeanwhileSaysWhatItFound)
{
    const std::filesystem::path folder = state / "archives";
    writeBytes(folder / "real.txt", "words");
    const std::filesystem::path pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_symlink("swapped.txt", folder / "loop");
    const std::set<std::string> sentences{
        "The saved archive could not be found.",
        "This archive contains several files. Use Reveal to inspect its folder.",
        "This archive is too large for an inline preview. Use Reveal to inspect it.",
    };
    std::set<std::string> wrong;
    testing::readWhileSwapping(folder / "swapped.txt", {folder / "real.txt", pipe, folder / "loop"}, pipe, 1'000, [&] {
        try {
            const ConversationAttachment attachment = archive(folder / "swapped.txt").previewAttachment(roots);
            if (attachment.data != "words")
                wrong.insert("shown as \"" + attachment.data.toStdString() + "\"");
        } catch (const QuorlError &error) {
            if (!sentences.contains(error.message()) && error.message().find("swapped.txt") == std::string::npos)
                wrong.insert(error.message());
        } catch (const std::exception &error) {
            wrong.insert(std::string("no sentence: ") + error.what());
        }
    });
    for (const std::string &outcome : wrong)
        ADD_FAILURE() << outcome;
}

} // namespace
} // namespace quorl
