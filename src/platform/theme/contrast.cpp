#include "platform/theme/contrast.h"

#include <algorithm>
#include <cmath>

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

} // namespace

QColor laidOver(const QColor &foreground, const QColor &background)
{
    const double alpha = foreground.alphaF();
    const auto mix = [alpha](double top, double bottom) { return top * alpha + bottom * (1 - alpha); };
    return QColor::fromRgbF(float(mix(foreground.redF(), background.redF())),
                            float(mix(foreground.greenF(), background.greenF())),
                            float(mix(foreground.blueF(), background.blueF())));
}

double contrastRatio(const QColor &foreground, const QColor &background)
{
    const double top = luminance(laidOver(foreground, background));
    const double bottom = luminance(background);
    return (std::max(top, bottom) + 0.05) / (std::min(top, bottom) + 0.05);
}

QColor withContrast(const QColor &colour, const QColor &background, double ratio)
{
    // Measured as drawn, in eight bits a channel: a finer colour that holds
    // could fall short once stored.
    const auto stored = [](const QColor &fine) { return QColor::fromRgba(fine.rgba()); };
    const QColor solid = stored(laidOver(colour, background));
    if (contrastRatio(solid, background) >= ratio)
        return solid;
    // Lightness moves one step at a time, hue and saturation kept, towards
    // the end that lies away from the background.
    const bool darker = luminance(background) > 0.18;
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    solid.getHslF(&hue, &saturation, &lightness);
    for (int step = 1; step <= 100; ++step) {
        const float moved = std::clamp(lightness + (darker ? -0.01f : 0.01f) * float(step), 0.0f, 1.0f);
        const QColor candidate = stored(QColor::fromHslF(hue, saturation, moved));
        if (contrastRatio(candidate, background) >= ratio)
            return candidate;
    }
    return darker ? QColor(Qt::black) : QColor(Qt::white);
}

QColor fillUnder(const QColor &fill, const QColor &words, double ratio)
{
    // The ratio is the same whichever of the two lies on the other.
    return withContrast(fill, words, ratio);
}

QColor fadedHolding(const QColor &colour, double opacity, const QColor &background, double ratio)
{
    const double own = colour.alphaF();
    QColor faded = colour;
    // In steps of a hundredth, so the fade stays as light as the ratio lets it.
    for (int step = int(std::ceil(opacity * 100 - 1e-9)); step < 100; ++step) {
        faded.setAlphaF(float(own * step / 100.0));
        if (contrastRatio(faded, background) >= ratio)
            return faded;
    }
    return colour;
}

ThemeColour readableOnField(ThemeColour text, ThemeColour fill, double opacity, ThemeColour ground, double ratio)
{
    const auto held = [&](ColourScheme scheme) {
        QColor field = fill.in(scheme);
        field.setAlphaF(float(field.alphaF() * opacity));
        return withContrast(text.in(scheme), laidOver(field, ground.in(scheme)), ratio).rgba();
    };
    return {held(ColourScheme::light), held(ColourScheme::dark)};
}

} // namespace quorl
