#pragma once

#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QTextObjectInterface>

class QTextCharFormat;
class QTextDocument;

namespace quorl {

// An image placed in a transcript's text at a chosen display size, drawn
// smaller when the line it sits on is narrower and never larger than that
// size. One handler per document draws all of them.
class TranscriptResponsiveImage final : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    static constexpr int objectType = QTextFormat::UserObject + 0x51;

    // Registers the handler with the document's layout, once.
    static void install(QTextDocument &document);

    // The character format of one image with its display size.
    static QTextCharFormat format(const QImage &image, QSizeF bounds);
    static QSizeF bounds(const QTextFormat &format);
    static QImage image(const QTextFormat &format);

    // The bounds scaled down to the width of the line at `position`.
    static QSizeF fitted(QSizeF bounds, double available);
    static double availableWidth(const QTextDocument &document, int position);

    QSizeF intrinsicSize(QTextDocument *document, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int position,
                    const QTextFormat &format) override;

private:
    using QObject::QObject;
};

} // namespace quorl
