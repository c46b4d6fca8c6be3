#include "platform/theme/appearance.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/system_colour_scheme.h"

#include <QApplication>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace quorl {
namespace {

class FixedSystemScheme final : public SystemColourScheme {
public:
    ColourScheme value = ColourScheme::light;
    ColourScheme scheme() const override { return value; }
    void change(ColourScheme to)
    {
        value = to;
        Q_EMIT changed();
    }
};

// Paints the theme's card colour, resolved when it paints, as views do.
class CardView final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QuorlTheme::card.in(palette())); }
};

class AppearanceTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QSettings defaults{folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    FixedSystemScheme system;
    const QPalette before = QApplication::palette();

    ~AppearanceTest() override { QApplication::setPalette(before); }
};

TEST_F(AppearanceTest, ChoosesTheSchemeByTheStoredChoice)
{
    struct Case {
        std::optional<const char *> stored;
        ColourScheme system;
        ColourScheme expected;
        bool followsDesktop;
    };
    const Case cases[] = {
        {"system", ColourScheme::dark, ColourScheme::dark, true},
        {"system", ColourScheme::light, ColourScheme::light, true},
        {std::nullopt, ColourScheme::dark, ColourScheme::dark, true},
        {"dark", ColourScheme::light, ColourScheme::dark, false},
        {"light", ColourScheme::dark, ColourScheme::light, false},
        {"", ColourScheme::dark, ColourScheme::light, false},
        {"Dark", ColourScheme::dark, ColourScheme::light, false},
        {"sepia", ColourScheme::dark, ColourScheme::light, false},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.stored.value_or("(absent)"));
        defaults.clear();
        if (item.stored)
            defaults.setValue(QLatin1String(Appearance::defaultsKey), QString::fromUtf8(*item.stored));
        system.value = item.system;
        const Appearance appearance(defaults, system);
        EXPECT_EQ(appearance.scheme(), item.expected);
        EXPECT_EQ(schemeOf(QApplication::palette()), item.expected);
        EXPECT_EQ(Appearance::preferredScheme(appearance.choice()).has_value(), !item.followsDesktop);
    }
}

TEST_F(AppearanceTest, FollowsTheDesktopOnlyWhileTheChoiceIsSystem)
{
    Appearance appearance(defaults, system);
    QSignalSpy changes(&appearance, &Appearance::changed);
    system.change(ColourScheme::dark);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).name(), QLatin1String("#18181b"));

    appearance.setChoice(QStringLiteral("light"));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(defaults.value(QLatin1String(Appearance::defaultsKey)).toString(), QLatin1String("light"));
    system.change(ColourScheme::light);
    system.change(ColourScheme::dark);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(appearance.scheme(), ColourScheme::light);
}

TEST_F(AppearanceTest, RepaintsAnOpenWidgetInTheOtherPalette)
{
    defaults.setValue(QLatin1String(Appearance::defaultsKey), QStringLiteral("light"));
    Appearance appearance(defaults, system);
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(80, 40);
    auto *card = new CardView;
    card->setParent(&window);
    card->setGeometry(40, 0, 40, 40);
    window.show();
    const auto sample = [&window] {
        const QImage image = window.grab().toImage();
        return std::pair{image.pixelColor(10, 20).name(), image.pixelColor(60, 20).name()};
    };
    EXPECT_EQ(sample(), (std::pair{QStringLiteral("#faf9f6"), QStringLiteral("#ffffff")}));
    appearance.setChoice(QStringLiteral("dark"));
    // Qt posts the palette change to every widget.
    QApplication::processEvents();
    EXPECT_EQ(sample(), (std::pair{QStringLiteral("#18181b"), QStringLiteral("#27272a")}));
}

} // namespace
} // namespace quorl
