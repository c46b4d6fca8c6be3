#pragma once

namespace quorl::testing {

// Paths with control characters as git or the disk gives them, and as a
// view shows them: each control character as its control picture, each
// character that turns the text or is drawn as nothing as its code, and a
// picture already in a name, an emoji's joiner and right-to-left letters left
// as they are.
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
    {"invoice\u202efdp.exe", "invoice⟨U+202E⟩fdp.exe"},
    {"\u2067src\u2069/\u200fa\u200eb\u061c.md", "⟨U+2067⟩src⟨U+2069⟩/⟨U+200F⟩a⟨U+200E⟩b⟨U+061C⟩.md"},
    {"\u202aone\u202b\u202c\u202d\u2066two\u2068", "⟨U+202A⟩one⟨U+202B⟩⟨U+202C⟩⟨U+202D⟩⟨U+2066⟩two⟨U+2068⟩"},
    {"zero\u200bwidth\ufeff\u2060.txt", "zero⟨U+200B⟩width⟨U+FEFF⟩⟨U+2060⟩.txt"},
    {"family \U0001F468\u200d\U0001F469\u200d\U0001F467 \u05e9\u05dc\u05d5\u05dd.png",
     "family \U0001F468\u200d\U0001F469\u200d\U0001F467 \u05e9\u05dc\u05d5\u05dd.png"},
};

} // namespace quorl::testing
