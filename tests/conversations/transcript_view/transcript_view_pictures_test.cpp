#include "conversations/transcript/transcript_entry.h"
#include "conversations/transcript/transcript_responsive_image.h"
#include "conversations/views/transcript/transcript_text_view.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "support/manual_clock.h"
#include "support/pool_hold.h"
#include "support/wait_until.h"
#include "transcript_pane.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <vector>

namespace quorl {
namespace {

using transcript_test::made;

QByteArray png(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The person's message with one PNG of `size` attached.
TranscriptEntry withPicture(std::string name, QSize size)
{
    TranscriptEntry message = made("m1", "You", "Here is the picture");
    message.attachments.push_back({"a1", std::move(name), "image/png", png(size), std::nullopt});
    return message;
}

struct Shown {
    QSizeF bounds;
    QSize pixels;

    bool operator==(const Shown &) const = default;
};

void PrintTo(const Shown &shown, std::ostream *out)
{
    *out << shown.bounds.width() << "×" << shown.bounds.height() << " pt at " << shown.pixels.width() << "×"
         << shown.pixels.height() << " px";
}

// The pictures the text holds, in order.
std::vector<Shown> pictures(const QTextDocument &document)
{
    std::vector<Shown> shown;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (format.objectType() == TranscriptResponsiveImage::objectType)
                shown.push_back({TranscriptResponsiveImage::bounds(format),
                                 TranscriptResponsiveImage::image(format).size()});
        }
    return shown;
}

// A transcript view that is shown but does not paint: Qt's raster engine
// fills on the shared pool, which a test may hold.
struct PicturePane {
    testing::ManualClock clock;
    TranscriptViewport viewport;
    std::unique_ptr<TranscriptView> view;
    TranscriptViewInput input;

    PicturePane()
    {
        view = std::make_unique<TranscriptView>(viewport, TranscriptLinkActions{}, clock, false);
        view->setUpdatesEnabled(false);
        view->resize(900, 500);
        view->show();
        input.assistantName = QStringLiteral("Claude");
    }

    ~PicturePane()
    {
        QThreadPool::globalInstance()->waitForDone();
        testing::runPostedEvents();
    }

    QTextDocument &document() const { return *view->findChild<TranscriptTextView *>()->document(); }
    QString text() const { return document().toPlainText(); }
};

TEST(TranscriptViewPictures, AnAttachmentShowsItsCaptionUntilItsPictureArrivesAtTheSizeShown)
{
    PicturePane pane;
    pane.input.entries = {withPicture("shot.png", QSize(1000, 500))};
    {
        testing::PoolHold hold;
        pane.view->update(pane.input);
        // Rendered without waiting for the decode: the caption alone.
        EXPECT_TRUE(pane.text().contains(QStringLiteral("shot.png · ")));
        EXPECT_TRUE(pane.text().contains(QStringLiteral(" · Open preview")));
        EXPECT_TRUE(pictures(pane.document()).empty());
    }
    ASSERT_TRUE(testing::waitUntil([&] { return !pictures(pane.document()).empty(); }));
    // Decoded at the pixels it is shown at, not the file's own.
    EXPECT_EQ(pictures(pane.document()), (std::vector{Shown{QSizeF(320, 160), QSize(320, 160)}}));
    EXPECT_TRUE(pane.text().contains(QStringLiteral(" · Open preview")));
}

TEST(TranscriptViewPictures, AMarkdownImageLoadsThenShowsItsPictureOrSaysItCouldNotBeDecoded)
{
    QTemporaryDir roots;
    const std::filesystem::path folder = roots.path().toStdString();
    {
        std::ofstream chart(folder / "chart.png", std::ios::binary);
        const QByteArray bytes = png(QSize(2000, 1000));
        chart.write(bytes.constData(), bytes.size());
    }
    std::ofstream(folder / "broken.png") << "not an image";

    PicturePane pane;
    pane.input.imageRoots = {folder};
    pane.input.entries = {made("m1", "Assistant", "![Chart](chart.png)"),
                          made("m2", "Assistant", "![Plan](broken.png)")};
    {
        testing::PoolHold hold;
        pane.view->update(pane.input);
        EXPECT_TRUE(pane.text().contains(QStringLiteral("Chart · Loading image…")));
        EXPECT_TRUE(pictures(pane.document()).empty());
    }
    ASSERT_TRUE(testing::waitUntil([&] {
        return !pictures(pane.document()).empty()
               && pane.text().contains(QStringLiteral("Plan · Image could not be decoded"));
    }));
    // The preview is 1,600 × 800; it is shown within 260 × 200.
    EXPECT_EQ(pictures(pane.document()), (std::vector{Shown{QSizeF(260, 130), QSize(260, 130)}}));
    EXPECT_TRUE(pane.text().contains(QStringLiteral("Chart · Open image")));
}

TEST(TranscriptViewPictures, AViewClosedWhileItsPictureDecodesIsLeftAlone)
{
    PicturePane pane;
    pane.input.entries = {withPicture("photo.png", QSize(1200, 900))};
    {
        testing::PoolHold hold;
        pane.view->update(pane.input);
        pane.view.reset();
    }
    QThreadPool::globalInstance()->waitForDone();
    testing::runPostedEvents();
}

} // namespace
} // namespace quorl
