#include "platform/theme/symbols.h"

#include <QFile>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace quorl {
namespace {

QStringList warningsOf(const std::function<void()> &action)
{
    static QStringList *collected = nullptr;
    QStringList warnings;
    collected = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &,
                                                                const QString &message) {
        if (type == QtWarningMsg)
            collected->append(message);
    });
    action();
    qInstallMessageHandler(previous);
    collected = nullptr;
    return warnings;
}

TEST(Symbols, DrawsEveryTableEntryFromAValidResourceInTheAskedTint)
{
    const QColor tint(0x59, 0x28, 0x24);
    const QStringList names = SymbolTable::bundled().names();
    ASSERT_GE(names.size(), 3);
    EXPECT_TRUE(names.contains(QLatin1String("bubble.left.and.bubble.right")));
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const std::optional<QString> file = SymbolTable::bundled().file(name);
        ASSERT_TRUE(file);
        EXPECT_TRUE(QSvgRenderer(*file).isValid());
        const QImage image = drawSymbol(name, 24, tint, 2.0);
        ASSERT_EQ(image.size(), QSize(48, 48));
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() < 255)
                    continue;
                ++drawn;
                EXPECT_EQ(pixel.rgb(), tint.rgb()) << x << "," << y;
            }
        }
        EXPECT_GT(drawn, 0);
    }
}

// Drawings are kept for the next paint; one kept for a name must never be
// handed out for another tint, size, pixel ratio or weight, and the second
// warning of a missing name still comes.
TEST(Symbols, AKeptDrawingAnswersOnlyTheSameAsk)
{
    const QString name = QStringLiteral("stop.fill");
    const QImage first = drawSymbol(name, 16, QColor(200, 0, 0), 1.0);
    EXPECT_EQ(drawSymbol(name, 16, QColor(200, 0, 0), 1.0), first);
    const auto inkOf = [](const QImage &image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() == 255)
                    return image.pixelColor(x, y).rgb();
        return QRgb(0);
    };
    drawSymbol(name, 24, QColor(200, 0, 0), 2.0);
    EXPECT_EQ(inkOf(drawSymbol(name, 24, QColor(200, 0, 1), 2.0)), QColor(200, 0, 1).rgb());
    EXPECT_EQ(drawSymbol(name, 18, QColor(200, 0, 0), 1.0).size(), QSize(18, 18));
    EXPECT_EQ(drawSymbol(name, 16, QColor(200, 0, 0), 2.0).size(), QSize(32, 32));
    const QImage semibold = drawSymbol(name, 16, QColor(200, 0, 0), 1.0, SymbolWeight::semibold);
    EXPECT_NE(semibold, first);
    EXPECT_EQ(drawSymbol(name, 16, QColor(200, 0, 0), 1.0, SymbolWeight::semibold), semibold);
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(warningsOf([] { drawSymbol(QStringLiteral("no.such.symbol"), 16, Qt::red); }).size(), 1);
}

TEST(Symbols, WarnsOfANameTheTableLacks)
{
    QImage image;
    const QStringList warnings = warningsOf([&image] { image = drawSymbol(QStringLiteral("no.such.symbol"), 16, Qt::red); });
    EXPECT_TRUE(image.isNull());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(QLatin1String("no.such.symbol")));
}

TEST(Symbols, ReadsATableOfNamesAndFiles)
{
    const SymbolTable table(QStringLiteral("# heading\n\nstop.fill square\n  arrow.up   arrow-up \n"));
    EXPECT_EQ(table.names(), (QStringList{QStringLiteral("arrow.up"), QStringLiteral("stop.fill")}));
    EXPECT_EQ(table.file(QStringLiteral("stop.fill")), QStringLiteral(":/icons/square.svg"));
    EXPECT_FALSE(table.file(QStringLiteral("square")));
}

TEST(Symbols, ShipsLucidesLicenceBesideTheFiles)
{
    QFile licence(QStringLiteral(":/icons/LICENSE"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    EXPECT_TRUE(licence.readAll().startsWith("ISC License"));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/fonts/afacad/LICENSE")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/fonts/sometype-mono/LICENSE")));
}

} // namespace
} // namespace quorl
