#include "record/types/party.h"

#include "core/quorl_error.h"
#include "record/hash_combine.h"
#include "record/sql_value.h"
#include "record/uuid_text.h"

#include <QHashFunctions>

namespace quorl {

Party::Party(std::string_view stored) : m_kind(Kind::person)
{
    if (stored == "person")
        return;
    if (stored == "quorl") {
        m_kind = Kind::quorl;
        return;
    }
    const auto id = uuidFromText(stored);
    if (!id)
        throw QuorlError("'" + std::string(stored) + "' is not the person, Quorl or a conversation id.");
    m_kind = Kind::conversation;
    m_id = *id;
}

std::optional<QUuid> Party::conversationID() const
{
    if (m_kind != Kind::conversation)
        return std::nullopt;
    return m_id;
}

std::string Party::stored() const
{
    switch (m_kind) {
    case Kind::person:
        return "person";
    case Kind::quorl:
        return "quorl";
    case Kind::conversation:
        return storedUUID(m_id);
    }
    return {};
}

} // namespace quorl

std::size_t std::hash<quorl::Party>::operator()(const quorl::Party &party) const noexcept
{
    std::size_t seed = std::hash<int>()(int(party.kind()));
    if (const auto id = party.conversationID())
        quorl::hashCombine(seed, qHash(*id));
    return seed;
}
