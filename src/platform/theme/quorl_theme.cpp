#include "platform/theme/quorl_theme.h"

#include "platform/theme/font_faces.h"

namespace quorl::QuorlTheme {

std::span<const NamedColour> colours()
{
    static constexpr NamedColour table[] = {
        {"canvas", canvas},
        {"card", card},
        {"ink", ink},
        {"muted", muted},
        {"border", border},
        {"user", user},
        {"onUser", onUser},
        {"code", code},
        {"header", header},
        {"inputWorking", inputWorking},
        {"inputScript", inputScript},
        {"inputAttention", inputAttention},
        {"inputReview", inputReview},
        {"inputError", inputError},
        {"questionLine", questionLine},
        {"questionText", questionText},
    };
    return table;
}

QFont font(double size, QFont::Weight weight, bool mono)
{
    // The one set of faces of the process: the files are registered once,
    // on the first request, and stay registered until it ends.
    static FontFaces faces(FontFaces::bundledFiles());
    return faces.font(size, weight, mono);
}

} // namespace quorl::QuorlTheme
