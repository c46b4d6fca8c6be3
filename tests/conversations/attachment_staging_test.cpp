#include "conversations/composer/conversation_attachment.h"
#include "core/json/json_value.h"
#include "support/failure_of.h"
#include "support/small_disk.h"

#include <QTemporaryDir>
#include <QUuid>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::failureOf;

class AttachmentStagingTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    fs::path root{temporary.path().toStdString()};
    fs::path folder = root / "state" / "Attachments";

    fs::path file(const std::string &name, const QByteArray &bytes)
    {
        const fs::path path = root / name;
        std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
        return path;
    }

    std::size_t storedFiles() const
    {
        std::error_code error;
        return fs::exists(folder) ? std::size_t(std::distance(fs::directory_iterator(folder), {})) : 0;
    }
};

TEST_F(AttachmentStagingTest, ReadTypesFilesByExtensionOrByTheirText)
{
    struct Case {
        std::string name;
        QByteArray bytes;
        std::string mediaType;
        std::string failure;
    };
    const std::string unsupported = "This file is not a supported image, PDF or UTF-8 text file.";
    const std::vector<Case> cases{
        {"shot.PNG", "not really a picture", "image/png", ""},
        {"photo.Jpeg", "x", "image/jpeg", ""},
        {"anim.gif", "x", "image/gif", ""},
        {"pic.webp", "x", "image/webp", ""},
        {"plan.pdf", "x", "application/pdf", ""},
        {"notes", "plain words \xC3\xA9", "text/plain", ""},
        {"empty.xyz", "", "text/plain", ""},
        {"zero", QByteArray("ab\0cd", 5), "", unsupported},
        {"latin.txt", "caf\xE9", "", unsupported},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const std::size_t before = storedFiles();
        const fs::path source = file(test.name, test.bytes);
        if (!test.failure.empty()) {
            EXPECT_EQ(failureOf([&] { ConversationAttachment::read(source, folder); }), test.failure);
            EXPECT_EQ(storedFiles(), before);
            continue;
        }
        const ConversationAttachment attachment = ConversationAttachment::read(source, folder);
        EXPECT_EQ(attachment.mediaType, test.mediaType);
        EXPECT_EQ(attachment.name, test.name);
        EXPECT_EQ(attachment.data, test.bytes);
        EXPECT_EQ(storedFiles(), before + 1);
    }
}

TEST_F(AttachmentStagingTest, ReadRefusesFoldersAndFilesPastThirtyTwoMebibytes)
{
    const std::string tooLarge = "Choose a regular image, PDF or text file smaller than 32 MB.";
    const fs::path atLimit = file("limit.txt", QByteArray(qsizetype(conversationAttachmentLimit), 'a'));
    EXPECT_EQ(ConversationAttachment::read(atLimit, folder).data.size(), qsizetype(conversationAttachmentLimit));

    const fs::path over = file("over.txt", QByteArray(qsizetype(conversationAttachmentLimit) + 1, 'a'));
    const fs::path directory = root / "folder.png";
    fs::create_directories(directory);
    const std::size_t before = storedFiles();
    for (const fs::path &refused : {over, directory, root / "missing.txt"}) {
        SCOPED_TRACE(refused.string());
        EXPECT_EQ(failureOf([&] { ConversationAttachment::read(refused, folder); }), tooLarge);
    }
    EXPECT_EQ(storedFiles(), before);
}

// A loop of symbolic links threw the file system's own exception past the
// sentence; a name that is not UTF-8 was opened as U+FFFD and not found.
TEST_F(AttachmentStagingTest, ReadSaysWhyWhatStandsAtTheNameIsNotAttached)
{
    const std::string notAFile = "Choose a regular image, PDF or text file smaller than 32 MB.";
    fs::create_symlink("loop.png", root / "loop.png");
    ::mkfifo((root / "pipe.png").c_str(), 0600);
    const fs::path sparse = file("sparse.txt", "");
    fs::resize_file(sparse, std::uintmax_t(100) << 30);
    struct Case {
        fs::path path;
        std::string failure;
    };
    const std::vector<Case> cases{
        {root / "loop.png", "“loop.png” could not be read: Too many levels of symbolic links."},
        {root / "pipe.png", notAFile},
        {"/dev/zero", notAFile},
        {sparse, notAFile},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.path.string());
        EXPECT_EQ(failureOf([&] { ConversationAttachment::read(test.path, folder); }), test.failure);
    }
    EXPECT_EQ(storedFiles(), 0u);

    const fs::path latin = file("caf\xE9.txt", "words");
    const ConversationAttachment staged = ConversationAttachment::read(latin, folder);
    EXPECT_EQ(staged.name, "caf\xE9.txt");
    EXPECT_EQ(staged.data, "words");
    // The temporary folder's own removal cannot name these files.
    fs::remove(latin);
    fs::remove(*staged.path);
}

TEST_F(AttachmentStagingTest, StageWritesOneCopyNamedByIdAndLastNameComponent)
{
    const ConversationAttachment staged =
        ConversationAttachment::stage("screens/Pasted image.png", "image/png", "bytes", folder);
    EXPECT_EQ(staged.id.size(), 36u);
    EXPECT_EQ(QString::fromStdString(staged.id), QString::fromStdString(staged.id).toUpper());
    EXPECT_FALSE(QUuid::fromString(QString::fromStdString(staged.id)).isNull());
    EXPECT_EQ(staged.name, "screens/Pasted image.png");
    ASSERT_TRUE(staged.path);
    EXPECT_EQ(*staged.path, fs::absolute(folder / (staged.id + "-Pasted image.png")));
    std::ifstream copy(*staged.path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "bytes");
    EXPECT_EQ(storedFiles(), 1u);

    EXPECT_EQ(failureOf([&] {
                  ConversationAttachment::stage("big.bin", "text/plain",
                                                QByteArray(qsizetype(conversationAttachmentLimit) + 1, 'a'), folder);
              }),
              "Attachments must be smaller than 32 MB.");
    EXPECT_EQ(storedFiles(), 1u);
}

// A full disk refuses the attachment with the system's reason, and leaves
// no part of the copy behind to pass for it or to keep the room it took.
TEST_F(AttachmentStagingTest, StagingOnAFullDiskIsRefusedAndLeavesNothing)
{
    const testing::SmallDisk disk(folder, 64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "A full disk is a small tmpfs, which only root can mount.";
    ConversationAttachment::stage("small.png", "image/png", "bytes", folder);
    disk.fill();
    try {
        ConversationAttachment::stage("shot.png", "image/png", QByteArray(256 * 1024, 'p'), folder);
        ADD_FAILURE() << "staged on a full disk";
    } catch (const std::system_error &refused) {
        EXPECT_EQ(refused.code(), std::errc::no_space_on_device);
        EXPECT_NE(std::string(refused.what()).find("No space left on device"), std::string::npos) << refused.what();
    }
    disk.free();
    EXPECT_EQ(storedFiles(), 1u);
}

// A file name may take all 255 bytes a name holds; its copy, with the id in
// front, must still be one the folder takes, and keep the extension by
// which a stored image is typed again.
TEST_F(AttachmentStagingTest, ReadStagesAFileWhoseNameFillsTheFileSystemsLimit)
{
    std::string letters;
    for (int letter = 0; letter < 83; ++letter)
        letters += "\xE6\x97\xA5";
    const std::vector<std::string> names{std::string(251, 'a') + ".png", std::string(251, 'b') + ".txt",
                                         letters + ".gif"};
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        ASSERT_LE(name.size(), 255u);
        const fs::path source = file(name, "GIF89a");
        const ConversationAttachment staged = ConversationAttachment::read(source, folder);
        EXPECT_EQ(staged.name, name);
        ASSERT_TRUE(staged.path);
        const std::string copy = staged.path->filename().string();
        EXPECT_LE(copy.size(), 255u);
        EXPECT_TRUE(copy.starts_with(staged.id + "-" + name.substr(0, 8)));
        EXPECT_EQ(staged.path->extension(), fs::path(name).extension());
        EXPECT_TRUE(QString::fromStdString(copy).toStdString() == copy) << "cut inside a character";
        std::ifstream stored(*staged.path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}), "GIF89a");
    }
    const std::string imageName = names.back();
    const ConversationAttachment image = ConversationAttachment::read(root / imageName, folder);
    const auto again = ConversationAttachment::storedImage(image.path->string(), folder);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->mediaType, "image/gif");
}

TEST_F(AttachmentStagingTest, StoredImageReadsOnlyInsideTheAttachmentsFolder)
{
    fs::create_directories(folder);
    const std::string id = "0F8FAD5B-D9CB-469F-A165-70867728950E";
    const QByteArray bytes("GIF89a");
    std::ofstream(folder / (id + "-cat.gif"), std::ios::binary) << bytes.toStdString();
    std::ofstream(folder / "plain-name.gif", std::ios::binary) << bytes.toStdString();
    const fs::path outside = file("outside.gif", bytes);
    fs::create_symlink(outside, folder / "link.gif");

    const auto staged = ConversationAttachment::storedImage((folder / (id + "-cat.gif")).string(), folder);
    ASSERT_TRUE(staged);
    EXPECT_EQ(staged->id, id + "-cat.gif");
    EXPECT_EQ(staged->name, "cat.gif");
    EXPECT_EQ(staged->mediaType, "image/gif");
    EXPECT_EQ(ConversationAttachment::storedImage((folder / "plain-name.gif").string(), folder)->name,
              "plain-name.gif");
    EXPECT_FALSE(ConversationAttachment::storedImage(outside.string(), folder));
    EXPECT_FALSE(ConversationAttachment::storedImage((folder / "link.gif").string(), folder));
    EXPECT_FALSE(ConversationAttachment::storedImage((folder / ".." / "outside.gif").string(), folder));
}

ConversationAttachment textAttachment(const QString &text)
{
    return {"ID", "notes.txt", "text/plain", text.toUtf8(), std::filesystem::path("/state/Attachments/ID-notes.txt")};
}

TEST(AttachmentClaudeBlock, TextGoesWholeUpToThirtyTwoThousandCharactersInAFence)
{
    // "e" with a combining accent is one character of two code units, so the
    // limits count what a person sees.
    const QString accented = QString::fromUtf8("e\xCC\x81");
    const QString whole = accented.repeated(qsizetype(attachmentTextSentWhole));
    EXPECT_EQ(textAttachment(whole).claudeBlock()["text"].string(),
              "Attached file: notes.txt\n```text\n" + whole.toStdString() + "\n```");

    const QString longer = whole + QLatin1Char('x');
    EXPECT_EQ(textAttachment(longer).claudeBlock()["text"].string(),
              "Attached file: notes.txt\nFull content: /state/Attachments/ID-notes.txt\nPreview:\n"
                  + accented.repeated(qsizetype(attachmentTextPreview)).toStdString());

    ConversationAttachment unstored = textAttachment(longer);
    unstored.path.reset();
    EXPECT_TRUE(unstored.claudeBlock()["text"].string()->starts_with(
        "Attached file: notes.txt\nFull content: notes.txt\nPreview:\n"));

    EXPECT_EQ(textAttachment(QStringLiteral("intro\n```swift\ncode\n```")).claudeBlock()["text"].string(),
              "Attached file: notes.txt\n````text\nintro\n```swift\ncode\n```\n````");
    EXPECT_EQ(textAttachment(QString::fromUtf8("bad \xFF byte")).claudeBlock()["text"].string(),
              "Attached file: notes.txt\n```text\nbad \xEF\xBF\xBD byte\n```");
}

TEST(AttachmentClaudeBlock, ImagesAndPDFsTravelAsBase64WithoutATitle)
{
    const ConversationAttachment jpeg{"A", "photo.jpg", "image/jpeg", "jpg", std::nullopt};
    EXPECT_EQ(jpeg.claudeBlock(),
              JSONValue::decode(
                  R"({"type": "image", "source": {"type": "base64", "media_type": "image/jpeg", "data": "anBn"}})"));
    const ConversationAttachment pdf{"B", "plan.pdf", "application/pdf", "%PDF", std::nullopt};
    EXPECT_EQ(pdf.claudeBlock(),
              JSONValue::decode(R"({"type": "document", "source": {"type": "base64", "media_type": "application/pdf",)"
                                R"( "data": "JVBERg=="}})"));
}

} // namespace
} // namespace quorl
