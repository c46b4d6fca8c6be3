#include "screens/screen_picture.h"

#include <QFile>
#include <QImage>

#include <png.h>

#include <cstdio>

namespace quorl::testing {

namespace {

// zlib's fastest level, as Qt's writer uses for the screens' quality.
constexpr int screenPictureCompression = 1;

// The PNG library reports a failure by jumping back to the point set here,
// so nothing with a destructor lives in this function.
bool writePictureRows(std::FILE *file, const QImage &pixels, int colourType, bool blueFirstWithFiller)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(pixels.width()), png_uint_32(pixels.height()), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, screenPictureCompression);
    png_write_info(png, info);
    if (blueFirstWithFiller) {
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    }
    for (int row = 0; row < pixels.height(); ++row)
        png_write_row(png, pixels.constScanLine(row));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool writeScreenPicture(const QString &path, const QImage &picture)
{
    if (picture.isNull())
        return false;
    // Stored straight, not premultiplied, as PNG keeps colours; a picture
    // without transparency keeps no alpha channel, as with Qt's writer. An
    // opaque grab's rows (blue, green, red and an unused byte in memory)
    // go to the file as they are, without a copy of the whole picture.
    const bool translucent = picture.hasAlphaChannel();
    const bool opaqueGrab = picture.format() == QImage::Format_RGB32 && Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    const QImage pixels = opaqueGrab ? picture
                                     : picture.convertToFormat(translucent ? QImage::Format_RGBA8888
                                                                           : QImage::Format_RGB888);
    std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    const bool written = writePictureRows(file, pixels, translucent ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                                          opaqueGrab);
    return std::fclose(file) == 0 && written;
}

} // namespace quorl::testing
