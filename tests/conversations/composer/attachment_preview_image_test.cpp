#include "conversations/composer/attachment_preview_image.h"
#include "conversations/composer/conversation_attachment.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

QByteArray encodedPicture(const char *format)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// An SVG document that draws a picture file of the disk into itself.
QByteArray svgDrawing(const QString &picture)
{
    return QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                          R"(width="40" height="30"><image width="40" height="30" xlink:href="%1"/></svg>)")
        .arg(picture)
        .toUtf8();
}

TEST(AttachmentPreviewImage, DecodesOnlyAsTheTypeTheAttachmentIsSentAs)
{
    QTemporaryDir folder;
    const QString outside = folder.filePath(QStringLiteral("outside.png"));
    QImage(8, 8, QImage::Format_RGB32).save(outside);
    // Opened for reading, a pipe waits for ever for a writer.
    const QString pipe = folder.filePath(QStringLiteral("pipe.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString pngBase64 = QString::fromLatin1(encodedPicture("PNG").toBase64());
    const QByteArray selfUse = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                               R"(width="40" height="30"><g id="a"><rect width="9" height="9"/><use xlink:href="#a"/>)"
                               R"(</g></svg>)";
    struct Case {
        const char *what;
        QByteArray bytes;
        std::string mediaType;
        bool decodes;
    };
    const std::vector<Case> cases{
        {"a PNG", encodedPicture("PNG"), "image/png", true},
        {"a JPEG", encodedPicture("JPEG"), "image/jpeg", true},
        {"a JPEG named .png", encodedPicture("JPEG"), "image/png", false},
        {"a BMP named .png", encodedPicture("BMP"), "image/png", false},
        {"an SVG named .png", svgDrawing(u"data:image/png;base64,"_s + pngBase64), "image/png", false},
        {"an SVG named .png that draws a file of the disk", svgDrawing(outside), "image/png", false},
        {"an SVG that draws a file of the disk", svgDrawing(outside), "image/svg+xml", false},
        {"an SVG that draws a pipe", svgDrawing(pipe), "image/svg+xml", false},
        {"an SVG that draws a picture it carries", svgDrawing(u"data:image/png;base64,"_s + pngBase64), "image/svg+xml",
         true},
        {"an SVG that uses itself", selfUse, "image/svg+xml", true},
        {"an SVG cut short", svgDrawing(outside).left(60), "image/svg+xml", false},
        {"text named .gif", "GIF89a and then words", "image/gif", false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        const ConversationAttachment attachment{"A", "shot", test.mediaType, test.bytes, std::nullopt};
        const std::optional<QImage> preview = previewImage(attachment);
        EXPECT_EQ(preview.has_value(), test.decodes);
        if (preview)
            EXPECT_EQ(preview->size(), QSize(40, 30));
    }
}

} // namespace
} // namespace quorl
