#pragma once

#include <QColor>

#include <optional>
#include <string>

namespace quorl {

// The colour of a colour text: its first character skipped whatever it is,
// the rest one hexadecimal number of at most 32 bits whose low three bytes
// are red, green and blue. None for an absent, empty or other rest.
std::optional<QColor> colourOfHex(const std::optional<std::string> &hex);

// The colours of a project window's chrome (header, pop-out head, trail,
// status bar), taken from the project's colour: its fill and the text drawn
// on it, chosen by how light the fill is, and the muted text at the least
// opacity that still reads on it.
struct ProjectPalette {
    // What every text on the fill holds against it.
    static constexpr double textContrast = 4.5;

    QColor background;
    QColor foreground;
    bool dark = false;
    QColor muted;
    QColor active;

    // The standard header colours, for a project without a colour.
    ProjectPalette();
    // From "#rrggbb"; the default palette for none or for a text that is
    // not a hexadecimal number after its first character.
    explicit ProjectPalette(const std::optional<std::string> &hex);

    bool operator==(const ProjectPalette &) const = default;
};

} // namespace quorl
