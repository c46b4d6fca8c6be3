#include "lifecycle/engine/engine_handle.h"

#include "app/model/app_model.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/engine_record.h"

namespace quorl {

EngineHandle::EngineHandle(const AppModel &session)
{
    if (auto engine = std::dynamic_pointer_cast<LifecycleEngine>(session.engine())) {
        m_engine = engine;
        m_made = true;
    }
}

bool EngineHandle::isOpen() const
{
    const std::shared_ptr<LifecycleEngine> engine = m_engine.lock();
    return engine && engine->isOpen();
}

std::shared_ptr<LifecycleEngine> EngineHandle::opened(const std::weak_ptr<LifecycleEngine> &engine, bool made)
{
    if (!made)
        throw QuorlError("No project record is open.");
    std::shared_ptr<LifecycleEngine> held = engine.lock();
    if (!held || !held->isOpen())
        throw QuorlError(std::string(recordClosedSentence));
    return held;
}

} // namespace quorl
