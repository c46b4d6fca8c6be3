#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/views/composer/attachment_preview.h"
#include "conversations/views/composer/staged_attachment_strip.h"
#include "support/pool_hold.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

namespace fs = std::filesystem;

// Pictures are decoded on the shared pool and handed back on a later turn
// of the loop, so a view shows its not-yet-read state until the loop turns.
class AttachmentPicturesTest : public ::testing::Test {
protected:
    testing::ViewFixture fixture;
    std::shared_ptr<ConversationRuntime> runtime = fixture.runtime("Pictures");
    QTemporaryDir folder;

    void TearDown() override
    {
        QThreadPool::globalInstance()->waitForDone();
        testing::runPostedEvents();
    }

    // A real image file of one colour, read as the composer reads a file the
    // person attaches.
    ConversationAttachment picture(const QString &name, QSize size, QColor colour)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path));
        return ConversationAttachment::read(fs::path(path.toStdString()), fixture.root().attachmentsDirectory());
    }

    ConversationAttachment undecodable()
    {
        const fs::path path = fs::path(folder.path().toStdString()) / "broken.png";
        std::ofstream(path) << "not an image";
        return ConversationAttachment::read(path, fixture.root().attachmentsDirectory());
    }
};

// The strip's picture label is the one label of a card with a pixmap.
QSize stripPicture(const QWidget &strip)
{
    for (QLabel *label : strip.findChildren<QLabel *>())
        if (!label->pixmap().isNull())
            return label->pixmap().deviceIndependentSize().toSize();
    return {};
}

// The list's cards show a picture above their small symbol.
std::vector<QSize> listPictures(const QWidget &list)
{
    std::vector<QSize> sizes;
    for (QLabel *label : list.findChildren<QLabel *>())
        if (!label->pixmap().isNull() && label->pixmap().deviceIndependentSize().height() > 14)
            sizes.push_back(label->pixmap().deviceIndependentSize().toSize());
    return sizes;
}

QColor centre(QWidget &widget)
{
    const QImage shot = widget.grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

TEST_F(AttachmentPicturesTest, PicturesArriveFromTheDecoderAtTheSizeShown)
{
    for (const QString &name : {u"wide.png"_s, u"wide.jpg"_s}) {
        SCOPED_TRACE(name.toStdString());
        const ConversationAttachment wide = picture(name, {2'000, 1'000}, Qt::red);
        runtime->setStagedAttachments({wide});
        runtime->replace({[&] {
            TranscriptEntry entry = testing::ViewFixture::entry("1", "You", "See this");
            entry.attachments = {wide};
            return entry;
        }()});
        StagedAttachmentStrip strip(*runtime);
        ConversationAttachments list(*runtime);
        // Until the decoder answers, the strip shows the file's symbol and
        // the list's card has no picture.
        EXPECT_EQ(stripPicture(strip), QSize(32, 32));
        EXPECT_TRUE(listPictures(list).empty());
        EXPECT_TRUE(testing::waitUntil([&] { return stripPicture(strip) == QSize(32, 16); }));
        EXPECT_TRUE(testing::waitUntil([&] { return listPictures(list) == std::vector<QSize>{{240, 120}}; }));
        runtime->setStagedAttachments({});
    }
}

TEST_F(AttachmentPicturesTest, PreviewDrawsNothingUntilTheImageIsDecoded)
{
    AttachmentPreview preview(picture(u"photo.jpg"_s, {1'200, 900}, Qt::red));
    const QColor empty = centre(preview);
    // The decode has ended on the pool; its picture is handed over only
    // when the loop turns.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(centre(preview), empty);
    testing::runPostedEvents();
    const QColor shown = centre(preview);
    EXPECT_NE(shown, empty);
    EXPECT_GT(shown.red(), 200);
    EXPECT_LT(shown.green(), 60);
}

TEST_F(AttachmentPicturesTest, UndecodableImageShowsWhatItShowedBefore)
{
    const ConversationAttachment broken = undecodable();
    runtime->setStagedAttachments({broken});
    StagedAttachmentStrip strip(*runtime);
    ConversationAttachments list(*runtime);
    AttachmentPreview preview(broken);
    QThreadPool::globalInstance()->waitForDone();
    testing::runPostedEvents();
    EXPECT_EQ(stripPicture(strip), QSize(32, 32));
    EXPECT_TRUE(listPictures(list).empty());
    QStringList texts;
    for (QLabel *label : preview.findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(u"This image could not be decoded."_s)) << texts.join(u" | "_s).toStdString();
}

TEST_F(AttachmentPicturesTest, ViewsGoneWhileTheirPicturesDecodeAreLeftAlone)
{
    const ConversationAttachment photo = picture(u"photo.png"_s, {800, 600}, Qt::blue);
    runtime->setStagedAttachments({photo});
    {
        testing::PoolHold hold;
        auto strip = std::make_unique<StagedAttachmentStrip>(*runtime);
        auto preview = std::make_unique<AttachmentPreview>(photo);
        strip.reset();
        preview.reset();
    }
    QThreadPool::globalInstance()->waitForDone();
    testing::runPostedEvents();
}

TEST_F(AttachmentPicturesTest, FileReplacedOnDiskShowsItsNewPictureWhenReadAgain)
{
    runtime->setStagedAttachments({picture(u"shot.png"_s, {400, 200}, Qt::red)});
    {
        StagedAttachmentStrip strip(*runtime);
        EXPECT_TRUE(testing::waitUntil([&] { return stripPicture(strip) == QSize(32, 16); }));
    }
    runtime->setStagedAttachments({picture(u"shot.png"_s, {200, 400}, Qt::blue)});
    StagedAttachmentStrip strip(*runtime);
    EXPECT_TRUE(testing::waitUntil([&] { return stripPicture(strip) == QSize(16, 32); }));
}

} // namespace
} // namespace quorl
