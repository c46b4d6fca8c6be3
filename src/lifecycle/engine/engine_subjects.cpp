#include "lifecycle/engine/engine_subjects.h"

#include "core/quorl_error.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/record/record_reader.h"
#include "record/setup/scope.h"
#include "record/setup/surface.h"
#include "record/types/item.h"

namespace quorl {

RecordLookups LifecycleEngine::lookups() const
{
    return RecordLookups(m_store);
}

QUuid itemID(const LifecycleCaller &caller, const std::string &tool)
{
    if (caller.about && caller.about->kind != ConversationAboutKind::epic)
        return caller.about->id;
    throw QuorlError(tool + " acts on the item or story this conversation is about, and it is about "
                     + (caller.about ? "an epic" : "nothing") + ".");
}

QCoro::Task<QUuid> storyID(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller, std::string tool)
{
    const QUuid id = itemID(caller, tool);
    auto requiring = engine->lookups().require<Item>(id);
    const Item item = co_await std::move(requiring);
    if (!item.isStory())
        throw QuorlError(tool + " acts on a story, and \u2018" + item.title + "\u2019 is not one yet.");
    co_return id;
}

QCoro::Task<QUuid> epicID(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller, std::string tool)
{
    if (!caller.about)
        throw QuorlError(tool + " acts on the epic this conversation is about, and it is about nothing.");
    switch (caller.about->kind) {
    case ConversationAboutKind::epic:
        co_return caller.about->id;
    case ConversationAboutKind::release:
        throw QuorlError(tool + " acts on an epic, and this conversation is about a release; name the epic.");
    case ConversationAboutKind::item:
    case ConversationAboutKind::story:
        break;
    }
    auto requiring = engine->lookups().require<Item>(caller.about->id);
    const Item item = co_await std::move(requiring);
    if (!item.epicID)
        throw QuorlError("\u2018" + item.title + "\u2019 is in no epic, and " + tool + " acts on an epic.");
    co_return *item.epicID;
}

QUuid releaseID(const LifecycleCaller &caller, const std::string &tool)
{
    if (caller.about && caller.about->kind == ConversationAboutKind::release)
        return caller.about->id;
    throw QuorlError(tool + " is the release agent's, about its release.");
}

QCoro::Task<Surface> surface(std::shared_ptr<LifecycleEngine> engine, std::string name)
{
    return engine->lookups().surface(std::move(name));
}

QCoro::Task<Scope> scope(std::shared_ptr<LifecycleEngine> engine, std::string name)
{
    return engine->lookups().scope(std::move(name));
}

QCoro::Task<QUuid> recordID(std::shared_ptr<LifecycleEngine> engine, std::string kind, std::string name)
{
    return RecordReader(engine->store()).recordID(std::move(kind), std::move(name));
}

} // namespace quorl
