#include "platform/theme/contrast.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/system_colours.h"
#include "widgets/style/lifecycle_style.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

struct Ground {
    const char *name;
    ThemeColour colour;
};

struct TextColour {
    const char *name;
    ThemeColour colour;
    std::vector<Ground> grounds;
};

// Each theme colour that words are drawn in, with the grounds the views draw
// it on: the lifecycle's on its page and cards, the theme's own on the
// canvas and cards of the conversation and settings windows.
TEST(TextContrastTest, EveryTextColourHoldsFourAndAHalfToOneOnItsGroundsLightAndDark)
{
    const std::vector<Ground> lifecycle{{"background", LifecycleStyle::background}, {"card", LifecycleStyle::card}};
    const std::vector<Ground> theme{{"canvas", QuorlTheme::canvas}, {"card", QuorlTheme::card}};
    const std::vector<TextColour> texts{
        {"foreground", LifecycleStyle::foreground, lifecycle},
        {"mutedForeground", LifecycleStyle::mutedForeground, lifecycle},
        {"link", LifecycleStyle::link, lifecycle},
        {"destructive", LifecycleStyle::destructive, lifecycle},
        {"pm", LifecycleStyle::pm, lifecycle},
        {"amberStage", LifecycleStyle::amberStage, lifecycle},
        {"successText", LifecycleStyle::successText, lifecycle},
        {"ink", QuorlTheme::ink, theme},
        {"muted", QuorlTheme::muted, theme},
        {"questionText", QuorlTheme::questionText, theme},
        {"redText", SystemColours::redText, theme},
    };
    for (const ColourScheme scheme : {ColourScheme::light, ColourScheme::dark})
        for (const TextColour &text : texts)
            for (const Ground &ground : text.grounds) {
                const double ratio = contrastRatio(text.colour.in(scheme), ground.colour.in(scheme));
                EXPECT_GE(ratio, 4.5) << text.name << " on " << ground.name
                                      << (scheme == ColourScheme::dark ? " in dark" : " in light") << ": "
                                      << ratio;
            }
}

TEST(TextContrastTest, RatiosRunFromOneToTwentyOneAndCountATranslucentColourOverItsGround)
{
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 0.01);
    // The success fill green on white: short of the text rule.
    EXPECT_NEAR(contrastRatio(QColor(0x16a34a), Qt::white), 3.30, 0.01);
    EXPECT_NEAR(contrastRatio(QColor(0, 0, 0, 0), Qt::white), 1.0, 0.01);
    EXPECT_NEAR(contrastRatio(QColor(0, 0, 0, 128), Qt::white), contrastRatio(QColor(127, 127, 127), Qt::white),
                0.05);
}

} // namespace
} // namespace quorl
