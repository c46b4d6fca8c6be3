#include "widgets/style/lifecycle_style.h"

namespace quorl {

namespace LifecycleStyle {

std::span<const QuorlTheme::NamedColour> colours()
{
    static constexpr QuorlTheme::NamedColour table[] = {
        {"background", background},
        {"foreground", foreground},
        {"card", card},
        {"muted", muted},
        {"mutedForeground", mutedForeground},
        {"border", border},
        {"primary", primary},
        {"onPrimary", onPrimary},
        {"link", link},
        {"destructive", destructive},
        {"pm", pm},
        {"amberStage", amberStage},
        {"success", success},
        {"amber", amber},
        {"amberText", amberText},
        {"amberLine", amberLine},
        {"blue", blue},
        {"blueStrong", blueStrong},
        {"red", red},
        {"violet", violet},
        {"pmSolid", pmSolid},
        {"segmentCurrent", segmentCurrent},
        {"header", header},
        {"headerText", headerText},
        {"headerMuted", headerMuted},
        {"headerActive", headerActive},
        {"windowTint", windowTint},
        {"patternTone", patternTone},
        {"principleTone", principleTone},
    };
    return table;
}

} // namespace LifecycleStyle

QColor faded(const QColor &colour, double opacity)
{
    QColor result = colour;
    result.setAlphaF(float(colour.alphaF() * opacity));
    return result;
}

} // namespace quorl
