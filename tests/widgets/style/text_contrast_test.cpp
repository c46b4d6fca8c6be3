#include "platform/theme/appearance.h"
#include "platform/theme/contrast.h"
#include "platform/theme/project_palette.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/buttons/button_tint.h"
#include "widgets/cards/chip_view.h"
#include "widgets/cards/colour_swatches.h"
#include "widgets/cards/status_pill.h"
#include "widgets/style/lifecycle_style.h"

#include <QPushButton>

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

// The words of every button look the kit paints, at rest, under the
// pointer and pressed, on the button's own fill laid over the page and the
// card they stand on, light and dark.
TEST(TextContrastTest, EveryButtonLooksWordsHoldFourAndAHalfToOneOnItsFill)
{
    using Look = LifecycleParts::ButtonLook;
    struct Named {
        const char *name;
        const ButtonPaintStyle *style;
    };
    const Look regularGood(Look::Size::regular, true);
    const Look smallGood(Look::Size::small, true);
    const Look smallPlain(Look::Size::small, false);
    const VerdictButtonStyle plain(VerdictButtonStyle::Style::plain);
    const VerdictButtonStyle good(VerdictButtonStyle::Style::good);
    const VerdictButtonStyle primary(VerdictButtonStyle::Style::primary);
    const IconButtonStyle icon;
    const Named looks[] = {{"regular good", &regularGood}, {"small good", &smallGood},
                           {"small plain", &smallPlain},   {"verdict plain", &plain},
                           {"verdict good", &good},        {"verdict primary", &primary},
                           {"icon", &icon}};
    for (const ColourScheme scheme : {ColourScheme::light, ColourScheme::dark})
        for (const Named &look : looks)
            for (const ButtonPaintStyle::State state : {ButtonPaintStyle::State{false, false},
                                                        ButtonPaintStyle::State{false, true},
                                                        ButtonPaintStyle::State{true, true}})
                for (const Ground &ground : {Ground{"background", LifecycleStyle::background},
                                             Ground{"card", LifecycleStyle::card}}) {
                    const ButtonPaint paint = look.style->paint(Appearance::palette(scheme), state);
                    const double ratio = contrastRatio(paint.label, laidOver(paint.fill, ground.colour.in(scheme)));
                    EXPECT_GE(ratio, 4.5) << look.name << (state.pressed ? " pressed" : state.hovered ? " hovered" : "")
                                          << " on " << ground.name
                                          << (scheme == ColourScheme::dark ? " in dark" : " in light") << ": "
                                          << ratio;
                }
}

// A chip, pill or tag on a tint of a fill colour: its words take the form of
// their colour that reads on the tint over a card, in their hue.
TEST(TextContrastTest, AFilledChipsWordsHoldFourAndAHalfToOneOnItsTint)
{
    struct Tint {
        const char *name;
        ThemeColour words;
        ThemeColour fill;
    };
    using namespace LifecycleStyle;
    for (const Tint &tint : {Tint{"amber", amberText, amber}, Tint{"green", successText, success},
                             Tint{"red", destructive, destructive}, Tint{"grey", mutedForeground, muted}})
        for (const double opacity : {0.09, 0.14, 0.16, 0.25, 0.9}) {
            ChipLook look;
            look.text = QStringLiteral("Recommended");
            look.colour = tint.words;
            look.fill = tint.fill;
            look.fillOpacity = opacity;
            const ChipView chip(look);
            for (const ColourScheme scheme : {ColourScheme::light, ColourScheme::dark}) {
                SCOPED_TRACE(std::string(tint.name) + " at " + std::to_string(opacity)
                             + (scheme == ColourScheme::dark ? " in dark" : " in light"));
                const QColor field = laidOver(faded(tint.fill.in(scheme), opacity), card.in(scheme));
                const QColor words = chip.look().colour.in(scheme);
                EXPECT_GE(contrastRatio(words, field), 4.5);
                if (tint.words.in(scheme).hslSaturationF() > 0.1)
                    EXPECT_NEAR(words.hslHueF(), tint.words.in(scheme).hslHueF(), 0.02);
            }
        }
}

// A tinted button whose fill is too light for its words takes the deeper
// form of the fill's hue; one that reads keeps its fill.
TEST(TextContrastTest, ATintedButtonsFillHoldsItsWordsAtFourAndAHalfToOne)
{
    const QColor amberLine = LifecycleStyle::amberLine.in(ColourScheme::light);
    QPushButton open(QStringLiteral("Open"));
    tintButton(open, amberLine, Qt::white);
    const QColor fill = open.palette().color(QPalette::Active, QPalette::Button);
    EXPECT_GE(contrastRatio(Qt::white, fill), 4.5);
    EXPECT_NEAR(fill.hslHueF(), amberLine.hslHueF(), 0.02);

    const QColor ink(0x18, 0x18, 0x1b);
    tintButton(open, ink, Qt::white);
    EXPECT_EQ(open.palette().color(QPalette::Active, QPalette::Button), ink);
}

} // namespace
} // namespace quorl
