#pragma once

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace quorl {

// The named system colours code is coloured with; views map them to the
// palette's own.
enum class CodeColour { green, red, purple, orange, secondaryLabel };

// A text with a foreground colour per UTF-16 unit, as the colouring leaves
// it; the text itself never changes.
class ColouredText {
public:
    struct Run {
        qsizetype start = 0;
        qsizetype length = 0;
        CodeColour colour = CodeColour::green;

        bool operator==(const Run &) const = default;
    };

    explicit ColouredText(QString text) : m_text(std::move(text)) {}

    const QString &text() const { return m_text; }
    // Later colours override earlier ones over the same units.
    void colour(qsizetype start, qsizetype length, CodeColour colour);
    // The coloured stretches in text order, neighbours of one colour merged.
    std::vector<Run> runs() const;

private:
    QString m_text;
    std::vector<std::optional<CodeColour>> m_colours;
};

// Colours diff and patch text by line kind, and code in a fixed set of
// languages by comments, strings, numbers and keywords, chosen by the first
// word of the language label.
class CodeColours {
public:
    CodeColours() = delete;

    static void apply(ColouredText &text, std::string_view language);
};

} // namespace quorl
