#include "widgets/peeks/window_shape.h"

#include "platform/desktop/x11_compositing.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

#include <vector>

namespace quorl {

namespace {

// The face's one drawing, for the window and for its mask alike, so that
// the two cannot part.
void drawWindowFace(QPainter &painter, const QPainterPath &shape, const QBrush &fill, const QColor &edge, bool smoothed)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, smoothed);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    painter.drawPath(shape);
    painter.restore();
}

} // namespace

QRegion windowShapeMask(const QPainterPath &shape, QSize size, bool blended)
{
    QImage coverage(size, QImage::Format_ARGB32_Premultiplied);
    coverage.fill(Qt::transparent);
    {
        QPainter painter(&coverage);
        drawWindowFace(painter, shape, Qt::black, Qt::black, blended);
    }
    const auto kept = [blended](QRgb drawn) { return blended ? qAlpha(drawn) > 0 : qAlpha(drawn) == 255; };
    // One rectangle a run of kept pixels, row by row and left to right, as
    // a region is banded.
    std::vector<QRect> runs;
    for (int y = 0; y < coverage.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(coverage.constScanLine(y));
        for (int x = 0; x < coverage.width();) {
            if (!kept(row[x])) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < coverage.width() && kept(row[x]))
                ++x;
            runs.emplace_back(start, y, x - start, 1);
        }
    }
    QRegion region;
    region.setRects(runs.data(), int(runs.size()));
    return region;
}

void clipWindowToShape(QWidget &window, const QPainterPath &shape)
{
    window.setMask(windowShapeMask(shape, window.size(), desktopBlendsWindows()));
}

void paintWindowShape(QPainter &painter, const QPainterPath &shape, const QBrush &fill, const QColor &edge)
{
    drawWindowFace(painter, shape, fill, edge, desktopBlendsWindows());
}

} // namespace quorl
