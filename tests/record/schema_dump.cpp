#include "schema_dump.h"

#include "record/database/sqlite_database.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace quorl::testing {
namespace {

std::string normalised(std::string_view expression)
{
    std::string text;
    bool space = false;
    for (const char c : expression) {
        if (c == '"')
            continue;
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = true;
            continue;
        }
        if (space && !text.empty() && text.back() != '(' && c != ')' && c != ',')
            text += ' ';
        space = false;
        text += c;
    }
    return text;
}

bool isWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool keywordAt(std::string_view sql, std::size_t at, std::string_view keyword)
{
    if (at + keyword.size() > sql.size() || (at > 0 && isWordCharacter(sql[at - 1])))
        return false;
    for (std::size_t index = 0; index < keyword.size(); ++index)
        if (std::toupper(static_cast<unsigned char>(sql[at + index])) != keyword[index])
            return false;
    return at + keyword.size() == sql.size() || !isWordCharacter(sql[at + keyword.size()]);
}

// Calls `visit` with the position of each character outside quotes.
template<typename Visit>
void scanUnquoted(std::string_view sql, Visit visit)
{
    char quote = 0;
    for (std::size_t at = 0; at < sql.size(); ++at) {
        const char c = sql[at];
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if (!visit(at))
            return;
    }
}

std::vector<std::string> checksOf(std::string_view sql)
{
    std::vector<std::string> checks;
    std::size_t skipUntil = 0;
    scanUnquoted(sql, [&](std::size_t at) {
        if (at < skipUntil || !keywordAt(sql, at, "CHECK"))
            return true;
        std::size_t open = sql.find('(', at);
        int depth = 0;
        char quote = 0;
        for (std::size_t end = open; end < sql.size(); ++end) {
            const char c = sql[end];
            if (quote) {
                quote = c == quote ? 0 : quote;
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                checks.push_back(normalised(sql.substr(open + 1, end - open - 1)));
                skipUntil = end;
                break;
            }
        }
        return true;
    });
    std::sort(checks.begin(), checks.end());
    return checks;
}

std::string whereOf(std::string_view sql)
{
    std::string where;
    scanUnquoted(sql, [&](std::size_t at) {
        if (!keywordAt(sql, at, "WHERE"))
            return true;
        where = normalised(sql.substr(at + 5));
        return false;
    });
    return where;
}

std::string text(const Row &row, std::string_view column)
{
    const SQLValue &value = row.value(column);
    if (const std::string *text = value.text())
        return *text;
    if (const std::int64_t *number = value.integer())
        return std::to_string(*number);
    return {};
}

} // namespace

std::string schemaDump(SQLiteDatabase &database)
{
    std::string dump;
    const auto tables = database.query(
        "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name", {}, "t");
    for (const Row &table : tables) {
        const std::string name = table.text("name");
        dump += "table " + name + "\n";
        std::map<std::string, std::int64_t> positions;
        for (const Row &column : database.query("SELECT * FROM pragma_table_info(?) ORDER BY cid", {name}, "c")) {
            positions[column.text("name")] = column.integer("cid");
            dump += "  column " + column.text("name") + " " + column.text("type");
            if (column.integer("notnull"))
                dump += " not null";
            if (const auto fallback = column.optionalText("dflt_value"))
                dump += " default " + *fallback;
            if (column.integer("pk"))
                dump += " primary key";
            dump += "\n";
        }
        for (const std::string &check : checksOf(table.text("sql")))
            dump += "  check " + check + "\n";
        auto references = database.query("SELECT * FROM pragma_foreign_key_list(?)", {name}, "f");
        std::sort(references.begin(), references.end(), [&](const Row &a, const Row &b) {
            return positions[a.text("from")] < positions[b.text("from")];
        });
        for (const Row &reference : references) {
            dump += "  references " + reference.text("from") + " -> " + reference.text("table") + "("
                + text(reference, "to") + ")";
            if (reference.text("on_update") != "NO ACTION" || reference.text("on_delete") != "NO ACTION")
                dump += " on update " + reference.text("on_update") + " on delete " + reference.text("on_delete");
            dump += "\n";
        }
        const auto indexes = database.query(
            "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL ORDER BY name",
            {name}, "i");
        for (const Row &index : indexes) {
            const std::string indexName = index.text("name");
            const bool unique = database.queryInt("SELECT \"unique\" FROM pragma_index_list(?) WHERE name = ?",
                                                  {name, indexName})
                                == 1;
            std::string columns;
            for (const Row &column : database.query("SELECT name FROM pragma_index_info(?) ORDER BY seqno",
                                                    {indexName}, "x"))
                columns += (columns.empty() ? "" : ", ") + column.text("name");
            dump += "  index " + indexName + (unique ? " unique" : "") + " on (" + columns + ")";
            if (const std::string where = whereOf(index.text("sql")); !where.empty())
                dump += " where " + where;
            dump += "\n";
        }
    }
    return dump;
}

} // namespace quorl::testing
