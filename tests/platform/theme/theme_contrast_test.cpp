#include "platform/theme/contrast.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/system_colours.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Every colour words are drawn in, on every ground it is drawn on, reads at
// 4.5:1 or better in both appearances.
TEST(ThemeContrast, EveryTextColourReadsOnItsGroundsInBothAppearances)
{
    struct Pairing {
        const char *text;
        ThemeColour colour;
        std::vector<std::pair<const char *, ThemeColour>> grounds;
    };
    namespace T = QuorlTheme;
    namespace S = SystemColours;
    const std::vector<std::pair<const char *, ThemeColour>> pages{
        {"canvas", T::canvas}, {"card", T::card}, {"code", T::code}, {"header", T::header}};
    const std::vector<std::pair<const char *, ThemeColour>> inputs{{"inputWorking", T::inputWorking},
                                                                   {"inputScript", T::inputScript},
                                                                   {"inputAttention", T::inputAttention},
                                                                   {"inputReview", T::inputReview},
                                                                   {"inputError", T::inputError}};
    auto all = pages;
    all.insert(all.end(), inputs.begin(), inputs.end());
    const std::vector<Pairing> pairings{
        {"ink", T::ink, all},
        {"muted", T::muted, pages},
        {"secondary", S::secondary, all},
        {"redText", S::redText, {{"canvas", T::canvas}, {"card", T::card}, {"inputError", T::inputError}}},
        {"questionText", T::questionText, {{"canvas", T::canvas}, {"card", T::card}}},
        {"onUser", T::onUser, {{"user", T::user}}},
    };
    for (const Pairing &pairing : pairings)
        for (const auto &[groundName, ground] : pairing.grounds)
            for (const ColourScheme scheme : {ColourScheme::light, ColourScheme::dark}) {
                const double ratio = contrastRatio(pairing.colour.in(scheme), ground.in(scheme));
                EXPECT_GE(ratio, 4.5) << pairing.text << " on " << groundName
                                      << (scheme == ColourScheme::dark ? " (dark)" : " (light)") << ": " << ratio;
            }
}

TEST(ThemeContrast, RatiosRunFromOneToTwentyOneAndCountATranslucentColourOverItsGround)
{
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 0.01);
    // The success fill green on white: short of the text rule.
    EXPECT_NEAR(contrastRatio(QColor(0x16a34a), Qt::white), 3.30, 0.01);
    EXPECT_NEAR(contrastRatio(QColor(0, 0, 0, 0), Qt::white), 1.0, 0.01);
    EXPECT_NEAR(contrastRatio(QColor(0, 0, 0, 128), Qt::white), contrastRatio(QColor(127, 127, 127), Qt::white),
                0.05);
}

TEST(ThemeContrast, AColourShortOfTheRatioTakesTheNearestFormOfItsHueThatHoldsIt)
{
    struct Case {
        const char *name;
        QColor colour;
        QColor ground;
    };
    for (const Case &each : {Case{"pale on white", QColor(0xfde68a), Qt::white},
                             Case{"deep on black", QColor(0x1e3a8a), QColor(0x09090b)},
                             Case{"green on white", QColor(0x16a34a), Qt::white}}) {
        const QColor held = withContrast(each.colour, each.ground, 4.5);
        EXPECT_GE(contrastRatio(held, each.ground), 4.5) << each.name;
        EXPECT_LT(contrastRatio(held, each.ground), 4.8) << each.name << ": no further than needed";
        EXPECT_NEAR(held.hslHueF(), each.colour.hslHueF(), 0.02) << each.name;
    }
    EXPECT_EQ(withContrast(QColor(0x15803d), Qt::white, 4.5), QColor(0x15803d)) << "a colour that holds stays";
}

TEST(ThemeContrast, AFadeShortOfTheRatioTakesTheLeastOpacityThatHoldsIt)
{
    const QColor blue(0x2563eb);
    const QColor white = Qt::white;
    // White at 0.65 on the blue project colour reads at about 3.1:1.
    ASSERT_LT(contrastRatio(QColor::fromRgbF(1, 1, 1, 0.65f), blue), 4.5);
    const QColor held = fadedHolding(white, 0.65, blue, 4.5);
    EXPECT_GE(contrastRatio(held, blue), 4.5);
    EXPECT_LT(contrastRatio(QColor::fromRgbF(1, 1, 1, float(held.alphaF() - 0.01)), blue), 4.5)
        << "no more than needed";
    EXPECT_NEAR(fadedHolding(QColor::fromRgbF(0, 0, 0, 0.85f), 0.65, Qt::white, 4.5).alphaF(), 0.85 * 0.65, 0.005)
        << "a fade that holds stays; the colour's own opacity counts";
    EXPECT_EQ(fadedHolding(white, 0.65, QColor(0xeeeeee), 4.5), white) << "none holds: its own opacity";
}

} // namespace
} // namespace quorl
