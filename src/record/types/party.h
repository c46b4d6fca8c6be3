#pragma once

#include <QUuid>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

// Who acted in the record: the person, the application itself, or one agent
// conversation by its id.
class Party {
public:
    enum class Kind { person, quorl, conversation };

    static Party person() { return Party(Kind::person, QUuid()); }
    static Party quorl() { return Party(Kind::quorl, QUuid()); }
    static Party conversation(const QUuid &id) { return Party(Kind::conversation, id); }

    // Reads a stored party: "person", "quorl" or a conversation id in either
    // letter case. Throws "'<text>' is not the person, Quorl or a
    // conversation id." for anything else.
    explicit Party(std::string_view stored);

    Kind kind() const { return m_kind; }
    // The conversation's id; none for the person and the application.
    std::optional<QUuid> conversationID() const;
    // The text the record keeps: a conversation id in lower case.
    std::string stored() const;

    friend bool operator==(const Party &, const Party &) = default;

private:
    Party(Kind kind, const QUuid &id) : m_kind(kind), m_id(id) {}

    Kind m_kind;
    // Null except for a conversation, so the defaulted equality holds.
    QUuid m_id;
};

} // namespace quorl

template<>
struct std::hash<quorl::Party> {
    std::size_t operator()(const quorl::Party &party) const noexcept;
};
