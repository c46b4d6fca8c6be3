#pragma once

#include "core/time/date.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quorl {

// A value bound to a statement or read from a column. The record stores
// only integers, texts and nulls.
class SQLValue {
public:
    enum class Kind { integer, text, null };

    // The payload's constructions, copies and assignments are generated
    // once, in the source, rather than in every file that binds or reads a
    // column.
    SQLValue() noexcept;
    SQLValue(const SQLValue &other);
    SQLValue(SQLValue &&other) noexcept;
    SQLValue &operator=(const SQLValue &other);
    SQLValue &operator=(SQLValue &&other) noexcept;
    ~SQLValue();

    SQLValue(std::nullptr_t);
    SQLValue(std::int64_t number);
    SQLValue(int number);
    SQLValue(std::string text);
    SQLValue(const char *text);

    Kind kind() const { return static_cast<Kind>(m_payload.index()); }
    bool isNull() const { return kind() == Kind::null; }
    const std::int64_t *integer() const { return std::get_if<std::int64_t>(&m_payload); }
    const std::string *text() const { return std::get_if<std::string>(&m_payload); }

    // Holds `text`, in the room of the text held before where it fits.
    void assignText(std::string_view text);

    friend bool operator==(const SQLValue &lhs, const SQLValue &rhs);

private:
    // Every constructor, in the source, sets it: an initializer here would
    // make each includer generate the variant's construction.
    std::variant<std::int64_t, std::string, std::monostate> m_payload;
};

SQLValue sqlText(const std::optional<std::string> &text);
SQLValue sqlInteger(std::optional<std::int64_t> number);
SQLValue sqlBool(bool flag);
// Ids are stored in lower case.
SQLValue sqlUUID(const QUuid &id);
SQLValue sqlUUID(const std::optional<QUuid> &id);
SQLValue sqlDate(Date date);
SQLValue sqlDate(const std::optional<Date> &date);

// The lower-case 36-character form in which the record keeps ids.
std::string storedUUID(const QUuid &id);

} // namespace quorl
