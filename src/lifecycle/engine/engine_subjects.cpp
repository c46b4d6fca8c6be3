#include "lifecycle/engine/lifecycle_engine.h"

#include "core/quorl_error.h"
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

QUuid LifecycleEngine::itemID(const LifecycleCaller &caller, const std::string &tool) const
{
    if (caller.about && caller.about->kind != ConversationAboutKind::epic)
        return caller.about->id;
    throw QuorlError(tool + " acts on the item or story this conversation is about, and it is about "
                     + (caller.about ? "an epic" : "nothing") + ".");
}

QCoro::Task<QUuid> LifecycleEngine::storyID(LifecycleCaller caller, std::string tool) const
{
    const QUuid id = itemID(caller, tool);
    auto requiring = lookups().require<Item>(id);
    const Item item = co_await std::move(requiring);
    if (!item.isStory())
        throw QuorlError(tool + " acts on a story, and \u2018" + item.title + "\u2019 is not one yet.");
    co_return id;
}

QCoro::Task<QUuid> LifecycleEngine::epicID(LifecycleCaller caller, std::string tool) const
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
    auto requiring = lookups().require<Item>(caller.about->id);
    const Item item = co_await std::move(requiring);
    if (!item.epicID)
        throw QuorlError("\u2018" + item.title + "\u2019 is in no epic, and " + tool + " acts on an epic.");
    co_return *item.epicID;
}

QUuid LifecycleEngine::releaseID(const LifecycleCaller &caller, const std::string &tool) const
{
    if (caller.about && caller.about->kind == ConversationAboutKind::release)
        return caller.about->id;
    throw QuorlError(tool + " is the release agent's, about its release.");
}

QCoro::Task<Surface> LifecycleEngine::surface(std::string name) const
{
    return lookups().surface(std::move(name));
}

QCoro::Task<Scope> LifecycleEngine::scope(std::string name) const
{
    return lookups().scope(std::move(name));
}

QCoro::Task<QUuid> LifecycleEngine::recordID(std::string kind, std::string name) const
{
    return RecordReader(m_store).recordID(std::move(kind), std::move(name));
}

} // namespace quorl
