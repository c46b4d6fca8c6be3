#include "platform/symbols.h"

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
