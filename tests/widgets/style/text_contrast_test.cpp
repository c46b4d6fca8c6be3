#include "platform/theme/contrast.h"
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

// Each lifecycle colour that words are drawn in, on the page and the cards
// they are drawn on (the theme's own colours have their test beside the
// theme).
TEST(TextContrastTest, EveryLifecycleTextColourHoldsFourAndAHalfToOneOnItsGroundsLightAndDark)
{
    const std::vector<Ground> lifecycle{{"background", LifecycleStyle::background}, {"card", LifecycleStyle::card}};
    const std::vector<TextColour> texts{
        {"foreground", LifecycleStyle::foreground, lifecycle},
        {"mutedForeground", LifecycleStyle::mutedForeground, lifecycle},
        {"link", LifecycleStyle::link, lifecycle},
        {"destructive", LifecycleStyle::destructive, lifecycle},
        {"pm", LifecycleStyle::pm, lifecycle},
        {"amberStage", LifecycleStyle::amberStage, lifecycle},
        {"successText", LifecycleStyle::successText, lifecycle},
        {"redText", LifecycleStyle::redText, lifecycle},
        {"mutedForegroundOnMuted", LifecycleStyle::mutedForegroundOnMuted, {{"muted", LifecycleStyle::muted}}},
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

} // namespace
} // namespace quorl
