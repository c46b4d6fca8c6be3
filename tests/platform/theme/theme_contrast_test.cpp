#include "platform/theme/quorl_theme.h"
#include "platform/theme/system_colours.h"

#include <cmath>

#include <gtest/gtest.h>

namespace quorl {
namespace {

double channel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// A translucent text colour is read as it lands on its ground.
QColor over(const QColor &text, const QColor &ground)
{
    const double alpha = text.alphaF();
    return QColor::fromRgbF(float(text.redF() * alpha + ground.redF() * (1 - alpha)),
                            float(text.greenF() * alpha + ground.greenF() * (1 - alpha)),
                            float(text.blueF() * alpha + ground.blueF() * (1 - alpha)));
}

double contrast(const QColor &text, const QColor &ground)
{
    const double a = luminance(over(text, ground));
    const double b = luminance(ground);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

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
        {"muted", T::muted, {{"canvas", T::canvas}, {"card", T::card}}},
        {"secondary", S::secondary, all},
        {"redText", S::redText, {{"canvas", T::canvas}, {"card", T::card}, {"inputError", T::inputError}}},
        {"questionText", T::questionText, {{"canvas", T::canvas}, {"card", T::card}}},
        {"onUser", T::onUser, {{"user", T::user}}},
    };
    for (const Pairing &pairing : pairings)
        for (const auto &[groundName, ground] : pairing.grounds)
            for (const ColourScheme scheme : {ColourScheme::light, ColourScheme::dark}) {
                const double ratio = contrast(pairing.colour.in(scheme), ground.in(scheme));
                EXPECT_GE(ratio, 4.5) << pairing.text << " on " << groundName
                                      << (scheme == ColourScheme::dark ? " (dark)" : " (light)") << ": " << ratio;
            }
}

} // namespace
} // namespace quorl
