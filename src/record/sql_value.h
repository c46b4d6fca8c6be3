#pragma once

#include "core/date.h"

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

    SQLValue() = default;
    SQLValue(std::nullptr_t) {}
    SQLValue(std::int64_t number) : m_payload(number) {}
    SQLValue(int number) : m_payload(std::int64_t(number)) {}
    SQLValue(std::string text) : m_payload(std::move(text)) {}
    SQLValue(const char *text) : m_payload(std::string(text)) {}

    Kind kind() const { return static_cast<Kind>(m_payload.index()); }
    bool isNull() const { return kind() == Kind::null; }
    const std::int64_t *integer() const { return std::get_if<std::int64_t>(&m_payload); }
    const std::string *text() const { return std::get_if<std::string>(&m_payload); }

    // Holds `text`, in the room of the text held before where it fits.
    void assignText(std::string_view text)
    {
        if (std::string *held = std::get_if<std::string>(&m_payload))
            held->assign(text.data(), text.size());
        else
            m_payload.emplace<std::string>(text);
    }

    friend bool operator==(const SQLValue &, const SQLValue &) = default;

private:
    std::variant<std::int64_t, std::string, std::monostate> m_payload{std::monostate{}};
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
