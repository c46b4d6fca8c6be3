#include "platform/theme/font_faces.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/sizes.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRawFont>
#include <QScreen>

#include <gtest/gtest.h>

namespace quorl {
namespace {

QByteArray headTableOf(const QRawFont &font)
{
    return font.fontTable("head");
}

TEST(FontFaces, RegistersTheFilesOnceAndOnlyOnTheFirstRequest)
{
    FontFaces faces(FontFaces::bundledFiles());
    EXPECT_EQ(faces.registrations(), 0);
    faces.font(13, QFont::Normal, false);
    faces.font(15, QFont::Bold, true);
    faces.font(11, QFont::Medium, false);
    EXPECT_EQ(faces.registrations(), 1);
}

TEST(FontFaces, DrawsEachWeightFromTheFileOfThatWeight)
{
    FontFaces faces(FontFaces::bundledFiles());
    for (const FontFile &file : FontFaces::bundledFiles()) {
        SCOPED_TRACE(file.path.toStdString());
        QFile data(file.path);
        ASSERT_TRUE(data.open(QIODevice::ReadOnly));
        const QRawFont expected(data.readAll(), 13);
        ASSERT_TRUE(expected.isValid());
        const QFont font = faces.font(13, file.weight, file.face == QLatin1String(FontFaces::monospacedFace));
        // The same file's own header table, not the regular face drawn
        // heavier.
        EXPECT_EQ(headTableOf(QRawFont::fromFont(font)), headTableOf(expected));
        EXPECT_EQ(font.weight(), file.weight);
    }
}

TEST(FontFaces, FallsBackToTheSystemFontsOfTheAskedSizeAndWeightWhenAFaceFileIsMissing)
{
    struct Case {
        bool mono;
        QFontDatabase::SystemFont fallback;
    };
    const QString missing = QStringLiteral("/nonexistent/quorl-font.woff2");
    FontFaces faces({{missing, QLatin1String(FontFaces::proportionalFace), QFont::Normal},
                     {missing, QLatin1String(FontFaces::monospacedFace), QFont::Normal}});
    for (const Case &item : {Case{false, QFontDatabase::GeneralFont}, Case{true, QFontDatabase::FixedFont}}) {
        SCOPED_TRACE(item.mono);
        const QFont font = faces.font(13, QFont::DemiBold, item.mono);
        EXPECT_EQ(font.family(), QFontDatabase::systemFont(item.fallback).family());
        EXPECT_EQ(font.weight(), QFont::DemiBold);
        EXPECT_DOUBLE_EQ(font.pointSizeF(), fontPointSize(13));
    }
}

// Qt's font engines draw at whole pixels; the font itself keeps the size
// asked for, so what measures it (and the screens' dumps) sees 15.6.
TEST(FontFaces, KeepsAFractionalSizeAsPixelsOfEm)
{
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    for (const bool mono : {false, true}) {
        SCOPED_TRACE(mono);
        EXPECT_NEAR(QuorlTheme::font(15.6, QFont::Normal, mono).pointSizeF() * dpi / 72.0, 15.6, 1e-9);
    }
}

} // namespace
} // namespace quorl
