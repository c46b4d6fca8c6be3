#include "platform/theme/symbols.h"
#include "screens/screen_catalog.h"
#include "screens/screen_picture.h"
#include "screens/screen_rendering.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

TEST(ScreenRendering, WritesEveryFoundationSceneInBothAppearancesWithItsDump)
{
    QTemporaryDir output;
    ScreenCatalog catalog;
    addFoundationScreens(catalog);
    const ScreenRun run = renderScreens(catalog, output.path());
    EXPECT_TRUE(run.failures.isEmpty()) << run.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run.written, int(catalog.scenes().size()) * 4);
    for (const ScreenScene &scene : catalog.scenes()) {
        for (const char *appearance : {"light", "dark"}) {
            const QString base = QStringLiteral("%1/foundation/%2-%3").arg(output.path(), scene.name,
                                                                           QLatin1String(appearance));
            const QImage picture(base + QLatin1String(".png"));
            EXPECT_EQ(picture.size(), scene.size) << base.toStdString();
            EXPECT_TRUE(QFile::exists(base + QLatin1String(".txt"))) << base.toStdString();
        }
    }
    // The dump reads the colours a person sees: canvas behind, ink in front.
    QFile dump(output.path() + QLatin1String("/foundation/colours-dark.txt"));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(dump.readAll());
    EXPECT_TRUE(text.contains(QLatin1String("QLabel \"canvas\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("fg=#fafafa bg=#18181b"))) << text.toStdString();

    // A picture reads back from its file with the pixels drawn and their
    // transparency, whichever way the drawing kept them.
    struct Case {
        const char *name;
        QImage::Format format;
        QColor wash;
    };
    const std::vector<Case> cases = {
        {"opaque", QImage::Format_RGB32, QColor(24, 24, 27)},
        {"translucent", QImage::Format_ARGB32_Premultiplied, QColor(250, 120, 30, 128)},
        {"straight alpha", QImage::Format_ARGB32, QColor(10, 200, 90, 60)},
    };
    QTemporaryDir pictures;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage drawn(37, 23, c.format);
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            painter.fillRect(0, 0, 37, 23, c.wash);
            painter.fillRect(5, 3, 9, 11, QColor(255, 255, 255));
            painter.setPen(QColor(0, 90, 255));
            painter.drawLine(0, 22, 36, 0);
        }
        const QString path = pictures.filePath(QLatin1String(c.name) + QLatin1String(".png"));
        ASSERT_TRUE(writeScreenPicture(path, drawn));
        const QImage read(path);
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(read.hasAlphaChannel(), drawn.hasAlphaChannel());
        EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), drawn.convertToFormat(QImage::Format_ARGB32));
    }
    EXPECT_FALSE(writeScreenPicture(pictures.filePath(QStringLiteral("no/such/folder/x.png")),
                                    QImage(4, 4, QImage::Format_RGB32)));
    EXPECT_FALSE(writeScreenPicture(pictures.filePath(QStringLiteral("empty.png")), QImage()));
}

TEST(ScreenRendering, FailsASceneThatMakesQtWarnAndDrawsTheOthers)
{
    QTemporaryDir output;
    ScreenCatalog catalog;
    catalog.add({QStringLiteral("broken"), QStringLiteral("unknown-symbol"), {120, 40}, [](ViewFixture &) {
                     auto *label = new QLabel;
                     label->setPixmap(QPixmap::fromImage(drawSymbol(QStringLiteral("no.such.symbol"), 16, Qt::black)));
                     return label;
                 }});
    catalog.add({QStringLiteral("broken"), QStringLiteral("plain"), {120, 40}, [](ViewFixture &) {
                     return new QLabel(QStringLiteral("Fine"));
                 }});
    const ScreenRun run = renderScreens(catalog, output.path());
    ASSERT_EQ(run.failures.size(), 1);
    EXPECT_TRUE(run.failures.first().contains(QLatin1String("broken/unknown-symbol")));
    EXPECT_TRUE(run.failures.first().contains(QLatin1String("no.such.symbol")));
    EXPECT_TRUE(QFile::exists(output.path() + QLatin1String("/broken/plain-dark.png")));
}

// A veil that fades in over a fifth of a second once it is shown.
class FadingVeil final : public QWidget {
public:
    FadingVeil() : m_fade(new QVariantAnimation(this))
    {
        m_fade->setDuration(200);
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_opacity = value.toDouble();
            update();
        });
    }

protected:
    void showEvent(QShowEvent *) override { m_fade->start(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setOpacity(m_opacity);
        painter.fillRect(rect(), Qt::black);
    }

private:
    QVariantAnimation *m_fade;
    double m_opacity = 0;
};

TEST(ScreenRendering, DrawsASceneWithItsMotionEnded)
{
    QTemporaryDir output;
    ScreenCatalog catalog;
    catalog.add({QStringLiteral("motion"), QStringLiteral("veil"), {40, 30},
                 [](ViewFixture &) { return new FadingVeil; }});
    const ScreenRun run = renderScreens(catalog, output.path());
    ASSERT_TRUE(run.failures.isEmpty()) << run.failures.join(QLatin1Char('\n')).toStdString();
    const QImage picture(output.path() + QLatin1String("/motion/veil-light.png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixelColor(20, 15), QColor(Qt::black));
}

} // namespace
} // namespace quorl::testing
