#include "platform/theme/project_palette.h"

#include "platform/theme/contrast.h"

#include <charconv>
#include <cstdint>

namespace quorl {
namespace {

QColor black(double opacity)
{
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

} // namespace

ProjectPalette::ProjectPalette()
    : background(QColor(240, 230, 211)), foreground(black(0.85)), dark(false), muted(black(0.55)),
      active(black(0.08))
{
}

std::optional<QColor> colourOfHex(const std::optional<std::string> &hex)
{
    if (!hex || hex->size() < 2)
        return std::nullopt;
    const char *first = hex->data() + 1;
    const char *last = hex->data() + hex->size();
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value, 16);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return QColor(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff));
}

ProjectPalette::ProjectPalette(const std::optional<std::string> &hex) : ProjectPalette()
{
    const auto colour = colourOfHex(hex);
    if (!colour)
        return;
    background = *colour;
    const double luminance = 0.2126 * colour->redF() + 0.7152 * colour->greenF() + 0.0722 * colour->blueF();
    dark = luminance <= 0.5;
    // The luminance rule, on channels as they are, picks white on some fills
    // that black reads better on (green, teal, orange, pure red): there the
    // other text is taken when it holds the text ratio and the first does
    // not. `dark` still tells the fill's luminance.
    bool whiteText = dark;
    const auto holds = [this](bool whiteOnIt) {
        return contrastRatio(whiteOnIt ? white(1) : black(0.85), background) >= textContrast;
    };
    if (!holds(whiteText) && holds(!whiteText))
        whiteText = !whiteText;
    foreground = whiteText ? white(1) : black(0.85);
    muted = fadedHolding(whiteText ? white(1) : black(1), whiteText ? 0.7 : 0.55, background, textContrast);
    active = whiteText ? white(0.14) : black(0.08);
}

} // namespace quorl
