#include "lifecycle/engine/engine_record.h"

#include "core/quorl_error.h"

namespace quorl {

EngineRecord::EngineRecord(std::shared_ptr<ProjectStore> store, std::shared_ptr<const bool> open)
    : m_store(std::move(store)), m_open(std::move(open))
{
}

EngineRecord EngineRecord::forBegunWork() const
{
    static const auto alwaysOpen = std::make_shared<const bool>(true);
    return EngineRecord(m_store, alwaysOpen);
}

const std::shared_ptr<ProjectStore> &EngineRecord::open() const
{
    if (!*m_open)
        throw QuorlError(std::string(recordClosedSentence));
    return m_store;
}

} // namespace quorl
