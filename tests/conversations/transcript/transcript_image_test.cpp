#include "conversations/transcript/transcript_image.h"
#include "conversations/transcript/transcript_image_cache.h"
#include "core/processes/serial_executor.h"
#include "support/run_task.h"
#include "support/swapped_file.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using ImageState = TranscriptImage::State;

void writeFile(const fs::path &path, qint64 size)
{
    fs::create_directories(path.parent_path());
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

// A project folder and an attachment folder, with a folder outside both.
class TranscriptImageFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        base = fs::canonical(m_dir.path().toStdString());
        project = base / "project";
        storage = base / "storage";
        outside = base / "outside";
        writeFile(project / "shots" / "a b.png", 10);
        writeFile(project / "notes.png", 4);
        writeFile(project / "readme.quorlnothing", 4);
        writeFile(storage / "pasted.jpg", 6);
        writeFile(outside / "secret.png", 8);
        fs::create_directory_symlink(outside, project / "escape");
        fs::create_symlink(outside / "secret.png", project / "linked.png");
        fs::create_symlink(storage / "pasted.jpg", project / "to-storage.jpg");
    }

    std::vector<fs::path> roots() const { return {project, storage}; }

    fs::path base, project, storage, outside;

private:
    QTemporaryDir m_dir;
};

TEST_F(TranscriptImageFolders, ResolvesReferencesOnlyInsideTheRoots)
{
    struct Case {
        std::string reference;
        ImageState state;
        std::string reason;
    };
    const std::string inside = "Image is outside this project and attachment storage";
    const std::vector<Case> cases{
        {"HTTPS://example.com/a.png", ImageState::remote, ""},
        {"http://example.com/a.png", ImageState::remote, ""},
        {"file://localhost" + (project / "notes.png").string(), ImageState::available, ""},
        {"file://" + (project / "notes.png").string(), ImageState::available, ""},
        {"file://elsewhere" + (project / "notes.png").string(), ImageState::unavailable, "Unsupported image reference"},
        {"data:image/png;base64,AAAA", ImageState::unavailable, "Unsupported image reference"},
        {"ftp://example.com/a.png", ImageState::unavailable, "Unsupported image reference"},
        {"//server/share/a.png", ImageState::unavailable, "Network image paths are not loaded"},
        {"shots/a%20b.png", ImageState::available, ""},
        {(storage / "pasted.jpg").string(), ImageState::available, ""},
        {"to-storage.jpg", ImageState::available, ""},
        {"shots/../../outside/secret.png", ImageState::unavailable, inside},
        {"escape/secret.png", ImageState::unavailable, inside},
        {"linked.png", ImageState::unavailable, inside},
        {(outside / "secret.png").string(), ImageState::unavailable, inside},
        {project.string(), ImageState::unavailable, inside},
        {project.string() + "/", ImageState::unavailable, inside},
        {"missing.png", ImageState::unavailable, "Image is missing or exceeds 32 MB"},
        {"shots", ImageState::unavailable, "Image is missing or exceeds 32 MB"},
        {"readme.quorlnothing", ImageState::unavailable, "Image could not be read"},
    };
    for (const Case &c : cases) {
        const TranscriptImage image = TranscriptImageReader::read(c.reference, roots());
        EXPECT_EQ(image.state, c.state) << c.reference;
        EXPECT_EQ(image.reason, c.reason) << c.reference;
    }
    const TranscriptImage relative = TranscriptImageReader::read("notes.png", {});
    EXPECT_EQ(relative.reason, "No project folder for this image");
    EXPECT_EQ(TranscriptImageReader::read((project / "notes.png").string(), {}).reason, inside);
}

TEST_F(TranscriptImageFolders, GivesTheFileAsAnAttachmentNamedByTheReference)
{
    const TranscriptImage image = TranscriptImageReader::read("shots/./a%20b.png", roots());
    ASSERT_EQ(image.state, ImageState::available);
    EXPECT_EQ(image.attachment->id, "shots/./a%20b.png");
    EXPECT_EQ(image.attachment->name, "a b.png");
    EXPECT_EQ(image.attachment->mediaType, "image/png");
    EXPECT_EQ(image.attachment->data.size(), 10);
    EXPECT_EQ(image.attachment->path, project / "shots" / "a b.png");
    // A text file with an image's name is still offered; decoding decides.
    EXPECT_EQ(TranscriptImageReader::read("notes.png", roots()).state, ImageState::available);
    // The second root decides when the first one does not hold the file.
    const TranscriptImage second = TranscriptImageReader::read("to-storage.jpg", roots());
    EXPECT_EQ(second.attachment->path, storage / "pasted.jpg");
    EXPECT_EQ(second.attachment->mediaType, "image/jpeg");
}

TEST_F(TranscriptImageFolders, ReadsAFileOfExactlyThirtyTwoMebibytes)
{
    writeFile(project / "exact.png", transcriptImageFileLimit);
    writeFile(project / "over.png", transcriptImageFileLimit + 1);
    EXPECT_EQ(TranscriptImageReader::read("exact.png", roots()).attachment->data.size(), transcriptImageFileLimit);
    EXPECT_EQ(TranscriptImageReader::read("over.png", roots()).reason, "Image is missing or exceeds 32 MB");
}

// The file is opened by its own bytes: a link to a name that is not UTF-8
// was opened under U+FFFD in its place and not found.
TEST_F(TranscriptImageFolders, ReadsAnImageWhoseNameIsNotUTF8)
{
    std::ofstream(project / "caf\xE9.png") << "7 bytes";
    fs::create_symlink("caf\xE9.png", project / "latin.png");
    const TranscriptImage image = TranscriptImageReader::read("latin.png", roots());
    // The temporary folder's own removal cannot name the file.
    fs::remove(project / "caf\xE9.png");
    ASSERT_EQ(image.state, ImageState::available) << image.reason;
    EXPECT_EQ(image.attachment->data, "7 bytes");
    EXPECT_EQ(image.attachment->path, project / "caf\xE9.png");
}

// A pipe put in the image's place after its type was looked at held the
// open for ever, and once a writer came and went, its nothing was shown as
// the image.
TEST_F(TranscriptImageFolders, PipeSwappedInDuringTheReadIsNeitherWaitedOnNorShown)
{
    writeFile(project / "real.png", 10);
    const fs::path pipe = project / "pipe.png";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    int shownWrongly = 0;
    testing::readWhileSwapping(project / "swapped.png", {project / "real.png", pipe}, pipe, 1'000, [&] {
        const TranscriptImage image = TranscriptImageReader::read("swapped.png", roots());
        if (image.state == ImageState::available && image.attachment->data.size() != 10)
            ++shownWrongly;
        else if (image.state == ImageState::unavailable && image.reason != "Image is missing or exceeds 32 MB"
                 && image.reason != "Image could not be read")
            ++shownWrongly;
    });
    EXPECT_EQ(shownWrongly, 0);
}

TEST_F(TranscriptImageFolders, CacheReadsEachReferenceOnceAndTellsItsOwner)
{
    TranscriptImageCache cache;
    cache.configure(roots(), 1);
    int changes = 0;
    bool offMainThread = false;
    cache.changed = [&] {
        ++changes;
        offMainThread = offMainThread || QThread::currentThread() != QCoreApplication::instance()->thread();
    };
    const std::uint64_t configured = cache.version();
    EXPECT_EQ(cache.image("notes.png"), TranscriptImage::loading());
    EXPECT_EQ(cache.image("notes.png"), TranscriptImage::loading());
    EXPECT_EQ(cache.image("https://example.com/x.png").state, ImageState::remote);
    EXPECT_EQ(cache.image("missing.png"), TranscriptImage::loading());
    EXPECT_EQ(cache.version(), configured);
    ASSERT_TRUE(testing::waitUntil([&] { return changes == 2; }));
    EXPECT_FALSE(offMainThread);
    EXPECT_EQ(cache.version(), configured + 2);
    EXPECT_EQ(cache.image("notes.png").attachment->data.size(), 4);
    EXPECT_EQ(cache.image("missing.png").reason, "Image is missing or exceeds 32 MB");
    EXPECT_EQ(cache.bytes(), 4);

    // The file going away changes nothing until the owner resets.
    fs::remove(project / "notes.png");
    EXPECT_EQ(cache.image("notes.png").state, ImageState::available);
    cache.configure(roots(), 1);
    EXPECT_EQ(cache.image("notes.png").state, ImageState::available);
    cache.configure(roots(), 2);
    EXPECT_EQ(cache.version(), configured + 3);
    EXPECT_EQ(cache.bytes(), 0);
    EXPECT_EQ(cache.image("notes.png"), TranscriptImage::loading());
    ASSERT_TRUE(testing::waitUntil([&] { return changes == 3; }));
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(cache.image("notes.png").reason, "Image is missing or exceeds 32 MB");
}

TEST_F(TranscriptImageFolders, CacheDropsReadsOfAnEarlierConfiguration)
{
    TranscriptImageCache cache;
    cache.configure(roots(), 1);
    int changes = 0;
    cache.changed = [&] { ++changes; };
    EXPECT_EQ(cache.image("notes.png"), TranscriptImage::loading());
    EXPECT_EQ(cache.image("shots/a%20b.png"), TranscriptImage::loading());
    cache.configure({storage}, 1);
    EXPECT_EQ(cache.image("pasted.jpg"), TranscriptImage::loading());
    ASSERT_TRUE(testing::waitUntil([&] { return changes == 1; }));
    EXPECT_EQ(cache.image("pasted.jpg").state, ImageState::available);
    EXPECT_EQ(cache.bytes(), 6);
    // Neither earlier reference left a result in the new configuration.
    EXPECT_EQ(cache.image("notes.png"), TranscriptImage::loading());
    ASSERT_TRUE(testing::waitUntil([&] { return changes == 2; }));
    EXPECT_EQ(cache.image("notes.png").state, ImageState::unavailable);
    EXPECT_EQ(changes, 2);
}

TEST_F(TranscriptImageFolders, CacheKeepsImageDataWithinItsBudget)
{
    for (const char *name : {"one.png", "two.png", "three.png"})
        writeFile(project / name, transcriptImageFileLimit - 1);
    writeFile(project / "small.png", 2);
    TranscriptImageCache cache;
    cache.configure(roots(), 1);
    int changes = 0;
    cache.changed = [&] { ++changes; };
    for (const char *name : {"one.png", "two.png", "three.png", "small.png", "missing.png"})
        cache.image(name);
    ASSERT_TRUE(testing::waitUntil([&] { return changes == 5; }));
    const std::string limit = "Image preview memory limit reached; reload to retry";
    EXPECT_EQ(cache.image("one.png").state, ImageState::available);
    EXPECT_EQ(cache.image("two.png").state, ImageState::available);
    // Would pass the budget: read, then dropped.
    EXPECT_EQ(cache.image("three.png").reason, limit);
    // Fills it exactly.
    EXPECT_EQ(cache.image("small.png").state, ImageState::available);
    EXPECT_EQ(cache.bytes(), transcriptImageBudget);
    // A full budget refuses without looking at the file at all.
    EXPECT_EQ(cache.image("missing.png").reason, limit);

    cache.configure(roots(), 2);
    EXPECT_EQ(cache.bytes(), 0);
    cache.image("three.png");
    ASSERT_TRUE(testing::waitUntil([&] { return changes == 6; }));
    EXPECT_EQ(cache.image("three.png").state, ImageState::available);
}

TEST_F(TranscriptImageFolders, CacheGoneBeforeItsReadFinishesIsLeftAlone)
{
    auto executor = std::make_shared<SerialExecutor>();
    int changes = 0;
    {
        TranscriptImageCache cache(executor);
        cache.configure(roots(), 1);
        cache.changed = [&] { ++changes; };
        cache.image("notes.png");
    }
    // Queued behind the read, so the read's resumption comes first.
    testing::runTask(executor->run<void>([] {}));
    EXPECT_EQ(changes, 0);
}

} // namespace
} // namespace quorl
