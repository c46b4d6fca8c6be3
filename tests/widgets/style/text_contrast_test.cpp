#include "platform/theme/contrast.h"
#include "platform/theme/project_palette.h"
#include "widgets/cards/colour_swatches.h"
#include "widgets/cards/status_pill.h"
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
    std::vector<Ground> withMuted = lifecycle;
    withMuted.push_back({"muted", LifecycleStyle::muted});
    const std::vector<TextColour> texts{
        {"foreground", LifecycleStyle::foreground, lifecycle},
        {"mutedForeground", LifecycleStyle::mutedForeground, lifecycle},
        {"link", LifecycleStyle::link, lifecycle},
        {"destructive", LifecycleStyle::destructive, lifecycle},
        {"pm", LifecycleStyle::pm, lifecycle},
        {"amberStage", LifecycleStyle::amberStage, lifecycle},
        {"amberText", LifecycleStyle::amberText, withMuted},
        {"blueText", LifecycleStyle::blueText, withMuted},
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

// A state pill's words on its own tinted field, over a card, for every tone:
// the tones' colours are fill colours, so the words take a readable form
// of their hue.
TEST(TextContrastTest, EveryStatePillsWordsHoldFourAndAHalfToOneOnTheirFieldInTheirTonesHue)
{
    for (const StatusTone tone : {StatusTone::plain, StatusTone::ready, StatusTone::moving, StatusTone::next,
                                  StatusTone::done, StatusTone::you, StatusTone::working}) {
        const ToneColours colours = toneColours(tone);
        const StatusPill pill(QStringLiteral("Ready"), tone, false);
        for (const ColourScheme scheme : {ColourScheme::light, ColourScheme::dark}) {
            SCOPED_TRACE(std::to_string(int(tone)) + (scheme == ColourScheme::dark ? " in dark" : " in light"));
            const QColor field = laidOver(faded(colours.fill.in(scheme), colours.fillOpacity),
                                          LifecycleStyle::card.in(scheme));
            const QColor words = pill.look().colour.in(scheme);
            EXPECT_GE(contrastRatio(words, field), 4.5);
            const QColor hue = colours.text.in(scheme);
            if (hue.hslSaturationF() > 0.1)
                EXPECT_NEAR(words.hslHueF(), hue.hslHueF(), 0.02);
        }
    }
}

// The chrome's text over every colour a project can be given: the
// luminance rule's choice of white or black where it reads, the other where
// only that one does, and the muted text faded no further than reads.
TEST(TextContrastTest, TheHeadersTextAndMutedTextHoldFourAndAHalfToOneOnEveryProjectColour)
{
    struct Expected {
        const char *name;
        bool whiteText;
    };
    // White by the rule but short of the ratio: green, teal and orange take
    // black, which reads; the others keep the rule's choice.
    const Expected choices[] = {{"None", false},  {"Blue", true},    {"Indigo", true}, {"Purple", true},
                                {"Pink", true},   {"Red", true},     {"Orange", false}, {"Amber", false},
                                {"Green", false}, {"Teal", false},   {"Slate", true}};
    ASSERT_EQ(std::size(choices), ColourSwatches::swatches().size());
    for (std::size_t index = 0; index < std::size(choices); ++index) {
        const ColourSwatches::Swatch &swatch = ColourSwatches::swatches()[index];
        ASSERT_STREQ(swatch.name, choices[index].name);
        const ProjectPalette palette(swatch.value);
        EXPECT_EQ(palette.foreground, choices[index].whiteText ? QColor(Qt::white) : QColor::fromRgbF(0, 0, 0, 0.85f))
            << swatch.name;
        EXPECT_GE(contrastRatio(palette.foreground, palette.background), 4.5) << swatch.name;
        EXPECT_GE(contrastRatio(palette.muted, palette.background), 4.5) << swatch.name << " muted";
        EXPECT_LT(palette.muted.alphaF(), palette.foreground.alphaF()) << swatch.name << ": muted stays muted";
    }
    // The standard header keeps its own colours, which read.
    EXPECT_EQ(ProjectPalette(std::nullopt).muted, QColor::fromRgbF(0, 0, 0, 0.55f));
}

} // namespace
} // namespace quorl
