#pragma once

namespace quorl::testing {

// Paths with control characters as git or the disk gives them, and as a
// view shows them: each control character as its control picture, and a
// picture already in a name left as it is.
struct ControlCharacterPath {
    const char *path;
    const char *shown;
};

inline constexpr ControlCharacterPath controlCharacterPaths[] = {
    {"new\nline.txt", "new␊line.txt"},
    {"tab\there\r\n.txt", "tab␉here␍␊.txt"},
    {"\x1b[31mred.txt", "␛[31mred.txt"},
    {"\x01start and end\x1f", "␁start and end␟"},
    {"delete\x7f.txt", "delete␡.txt"},
    {"naïve/日本 → ok ␊.txt", "naïve/日本 → ok ␊.txt"},
};

} // namespace quorl::testing
