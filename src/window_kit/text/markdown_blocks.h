#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace quorl {

// One block of a short record text; its text still holds inline markdown.
struct MarkdownBlock {
    struct Item {
        // "•" for every bullet, else the number and its "." or ")" as typed.
        QString marker;
        bool operator==(const Item &) const = default;
    };
    struct Table {
        std::optional<QStringList> header;
        std::vector<QStringList> rows;
        bool operator==(const Table &) const = default;
    };
    struct Heading {
        bool operator==(const Heading &) const = default;
    };
    struct Paragraph {
        bool operator==(const Paragraph &) const = default;
    };
    using Kind = std::variant<Item, Table, Heading, Paragraph>;

    Kind kind;
    // Empty for a table.
    QString text;
    // The nesting depth of an item or paragraph; 0 for headings and tables.
    int level = 0;

    bool operator==(const MarkdownBlock &) const = default;
};

namespace MarkdownBlocks {
// Headings, nested list items, pipe tables and paragraphs, with wrapped
// lines joined. Never fails; every line separator counts, so CR LF leaves
// an empty line between two lines.
std::vector<MarkdownBlock> parse(const QString &markdown);
} // namespace MarkdownBlocks

} // namespace quorl
