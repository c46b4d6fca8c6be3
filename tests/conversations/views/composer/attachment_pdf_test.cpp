#include "composer/pdf_pages.h"
#include "conversations/views/composer/attachment_preview.h"
#include "support/pool_hold.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <filesystem>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

namespace fs = std::filesystem;

const QString undecodable = u"This PDF could not be decoded."_s;
const QString tooLong = u"This PDF has too many pages to preview; save a copy to open it elsewhere."_s;

// A PDF is parsed on the shared pool and handed to the view on a later turn
// of the loop, so the preview shows an empty view until the loop turns.
class AttachmentPdfTest : public ::testing::Test {
protected:
    testing::ViewFixture fixture;
    QTemporaryDir folder;

    void TearDown() override { settle(); }

    static void settle()
    {
        QThreadPool::globalInstance()->waitForDone();
        testing::runPostedEvents();
    }

    // A real PDF of `pages` pages of text, the first under a picture,
    // written as a file and read as the composer reads a file the person
    // attaches.
    ConversationAttachment pdf(const QString &name, int pages)
    {
        QPdfWriter writer(folder.filePath(name));
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        QImage picture(400, 400, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) % 256));
        painter.drawImage(QRect(0, 0, writer.width(), writer.width()), picture);
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            painter.drawText(QRect(0, writer.width(), writer.width(), writer.height() / 4), Qt::AlignCenter,
                             u"Page %1 of the release plan"_s.arg(page + 1));
        }
        painter.end();
        return read(name);
    }

    ConversationAttachment file(const QString &name, const QByteArray &bytes)
    {
        QFile out(folder.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        return read(name);
    }

    ConversationAttachment read(const QString &name)
    {
        return ConversationAttachment::read(fs::path(folder.filePath(name).toStdString()),
                                            fixture.root().attachmentsDirectory());
    }
};

QStringList labels(const QWidget &preview)
{
    QStringList texts;
    for (QLabel *label : preview.findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

// The view's pages, once it has been given a loaded document.
int pagesShown(const QWidget &preview)
{
    auto *view = preview.findChild<QPdfView *>();
    if (!view || !view->document() || view->document()->status() != QPdfDocument::Status::Ready)
        return 0;
    return view->document()->pageCount();
}

TEST_F(AttachmentPdfTest, PagesArriveInTheViewWhenTheLoopTurns)
{
    AttachmentPreview preview(pdf(u"plan.pdf"_s, 40));
    preview.show();
    auto *view = preview.findChild<QPdfView *>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->document(), nullptr);
    EXPECT_FALSE(labels(preview).contains(undecodable));
    const QRect place = view->geometry();
    // The parse has ended on the pool; its document is handed over only when
    // the loop turns.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(view->document(), nullptr);
    testing::runPostedEvents();
    ASSERT_EQ(pagesShown(preview), 40);
    // The view takes the document into the main thread's care, and lays its
    // pages out in the place the empty view held.
    EXPECT_EQ(view->document()->thread(), QThread::currentThread());
    EXPECT_EQ(view->document()->parent(), view);
    EXPECT_EQ(view->geometry(), place);
    EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
    EXPECT_GT(view->document()->pagePointSize(39).width(), 0);
}

TEST_F(AttachmentPdfTest, DocumentsThatCannotBeShownSayWhyOnceParsed)
{
    const QByteArray whole = [&] {
        pdf(u"whole.pdf"_s, 2);
        QFile in(folder.filePath(u"whole.pdf"_s));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return in.readAll();
    }();
    struct Case {
        ConversationAttachment attachment;
        QString shown;
    };
    const std::vector<Case> cases{
        {file(u"cut.pdf"_s, whole.left(whole.size() / 2)), undecodable},
        {file(u"notes.pdf"_s, "Checkout flow notes\n"), undecodable},
        {file(u"empty.pdf"_s, {}), undecodable},
        {file(u"endless.pdf"_s, testing::pdfOfPages(2'001)), tooLong},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.attachment.name);
        AttachmentPreview preview(test.attachment);
        EXPECT_EQ(preview.size(), QSize(720, 560));
        EXPECT_NE(preview.findChild<QPdfView *>(), nullptr);
        EXPECT_FALSE(labels(preview).contains(test.shown));
        settle();
        EXPECT_EQ(preview.findChild<QPdfView *>(), nullptr);
        EXPECT_TRUE(labels(preview).contains(test.shown)) << labels(preview).join(u" | "_s).toStdString();
    }
    // The longest document the view lays out is still shown.
    AttachmentPreview longest(file(u"longest.pdf"_s, testing::pdfOfPages(2'000)));
    settle();
    EXPECT_EQ(pagesShown(longest), 2'000);
    EXPECT_FALSE(labels(longest).contains(tooLong));
}

TEST_F(AttachmentPdfTest, FileReplacedOnDiskShowsItsNewPagesAtTheNextOpening)
{
    {
        AttachmentPreview first(pdf(u"plan.pdf"_s, 3));
        settle();
        EXPECT_EQ(pagesShown(first), 3);
    }
    AttachmentPreview again(pdf(u"plan.pdf"_s, 5));
    settle();
    EXPECT_EQ(pagesShown(again), 5);
}

TEST_F(AttachmentPdfTest, PreviewsGoneWhileTheirPdfLoadsAreLeftAlone)
{
    const ConversationAttachment plan = pdf(u"plan.pdf"_s, 20);
    {
        // Gone before the parse starts.
        testing::PoolHold hold;
        auto preview = std::make_unique<AttachmentPreview>(plan);
        preview.reset();
    }
    // Gone after the parse, before the loop hands its document over.
    auto preview = std::make_unique<AttachmentPreview>(plan);
    QThreadPool::globalInstance()->waitForDone();
    preview.reset();
    testing::runPostedEvents();
}

} // namespace
} // namespace quorl
