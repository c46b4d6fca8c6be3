#include "platform/theme/appearance.h"
#include "platform/theme/quorl_theme.h"

#include <QPalette>

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(QuorlTheme, ResolvesEachOfTheSixteenColoursToItsLightOrDarkValue)
{
    struct Case {
        const char *name;
        const char *light;
        const char *dark;
    };
    const Case cases[] = {
        {"canvas", "#faf9f6", "#18181b"},         {"card", "#ffffff", "#27272a"},
        {"ink", "#18181b", "#fafafa"},            {"muted", "#67676f", "#a1a1aa"},
        {"border", "#e4e4e7", "#3f3f46"},         {"user", "#27272a", "#e4e4e7"},
        {"onUser", "#fafafa", "#27272a"},         {"code", "#f4f4f5", "#202023"},
        {"header", "#f0e6d3", "#343028"},         {"inputWorking", "#d8e4f6", "#223658"},
        {"inputScript", "#e4f2f7", "#344c5a"},    {"inputAttention", "#fbe7cc", "#594322"},
        {"inputReview", "#ebe5f7", "#403855"},    {"inputError", "#fbddd8", "#592824"},
        {"questionLine", "#d97706", "#f59e0b"},   {"questionText", "#b45309", "#fbbf24"},
    };
    const auto colours = QuorlTheme::colours();
    ASSERT_EQ(colours.size(), std::size(cases));
    const QPalette light = Appearance::palette(ColourScheme::light);
    const QPalette dark = Appearance::palette(ColourScheme::dark);
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const Case &expected = cases[index];
        const auto &[name, colour] = colours[index];
        SCOPED_TRACE(expected.name);
        EXPECT_STREQ(name, expected.name);
        EXPECT_EQ(colour.in(ColourScheme::light).name(), QLatin1String(expected.light));
        EXPECT_EQ(colour.in(ColourScheme::dark).name(), QLatin1String(expected.dark));
        EXPECT_EQ(colour.in(light).name(), QLatin1String(expected.light));
        EXPECT_EQ(colour.in(dark).name(), QLatin1String(expected.dark));
        EXPECT_EQ(colour.in(dark).alpha(), 255);
    }
}

TEST(QuorlTheme, ReadsTheSchemeOfAForeignPaletteByItsWindowLightness)
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    EXPECT_EQ(QuorlTheme::card.in(palette).name(), QLatin1String("#27272a"));
    palette.setColor(QPalette::Window, QColor(0xd0, 0xd0, 0xd0));
    EXPECT_EQ(QuorlTheme::card.in(palette).name(), QLatin1String("#ffffff"));
}

} // namespace
} // namespace quorl
