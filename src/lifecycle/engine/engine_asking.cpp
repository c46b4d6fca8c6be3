#include "lifecycle/engine/engine_asking.h"

#include "core/quorl_error.h"
#include "lifecycle/engine/conversation_targets.h"
#include "lifecycle/engine/engine_subjects.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "record/releases/release.h"
#include "record/releases/release_queries.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/option_draft.h"
#include "record/vocabulary/text_trimming.h"

#include <algorithm>

namespace quorl {

std::vector<OptionDraft> optionDrafts(const ToolArguments &arguments)
{
    std::vector<OptionDraft> drafts;
    for (const ToolArguments &option : arguments.optionalList("options").value_or(std::vector<ToolArguments>{})) {
        std::string title = trimmedOfWhitespaceAndLineBreaks(option.text("title"));
        std::string detail = trimmedOfWhitespaceAndLineBreaks(option.optionalText("detail").value_or(""));
        drafts.push_back(OptionDraft{std::move(title), std::move(detail), false});
    }
    for (std::size_t i = 0; i < drafts.size(); ++i)
        for (std::size_t j = i + 1; j < drafts.size(); ++j)
            if (drafts[i].title == drafts[j].title)
                throw QuorlError(arguments.tool() + ": options need different titles.");
    const std::optional<std::string> recommended = trimmedArgument(arguments, "recommended");
    if (!recommended)
        return drafts;
    const auto lean = std::find_if(drafts.begin(), drafts.end(),
                                   [&](const OptionDraft &draft) { return draft.title == *recommended; });
    if (lean == drafts.end())
        throw QuorlError(arguments.tool() + ": recommended must be the title of one of the options"
                         + (drafts.empty() ? ", and there are none." : "."));
    lean->recommended = true;
    return drafts;
}

// Wanting an epic or a coordinator is no error here: the question then goes
// to the person, and the asker learns why from its note.
QCoro::Task<std::optional<QUuid>> coordinator(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller)
{
    const EngineRecord store = engine->store();
    const std::optional<QUuid> epicID = co_await workEpic(store, caller);
    if (!epicID)
        co_return std::nullopt;
    const std::optional<Epic> epic = co_await store->fetch<Epic>(*epicID);
    if (!epic)
        co_return std::nullopt;
    co_return co_await epicCoordinator(store, *epic);
}

QCoro::Task<std::optional<std::string>> subjectTitle(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller)
{
    if (!caller.about)
        co_return std::nullopt;
    const EngineRecord store = engine->store();
    const QUuid id = caller.about->id;
    switch (caller.about->kind) {
    case ConversationAboutKind::item:
    case ConversationAboutKind::story: {
        const std::optional<Item> item = co_await store->fetch<Item>(id);
        co_return item ? std::optional(item->title) : std::nullopt;
    }
    case ConversationAboutKind::epic: {
        const std::optional<Epic> epic = co_await store->fetch<Epic>(id);
        co_return epic ? std::optional(epic->title) : std::nullopt;
    }
    case ConversationAboutKind::release: {
        const std::optional<Release> release = co_await store->fetch<Release>(id);
        if (!release)
            co_return std::nullopt;
        co_return "release " + release->version.value_or("not built");
    }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QUuid>> releaseCoordinator(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                                     ToolArguments arguments)
{
    const QUuid release = releaseID(caller, arguments.tool());
    if (!arguments.has("epic"))
        throw QuorlError(arguments.tool() + ": a release agent names the epic whose coordinator it asks, with epic.");
    const RecordLookups lookups(engine->store());
    const EngineRecord store = engine->store();
    auto resolving = lookups.resolveID<Epic>(arguments.text("epic"), arguments.tool(), arguments.name("epic"));
    const QUuid epicID = co_await std::move(resolving);
    auto reading = store->perform([release](StoreSession &session) { return epicsOfRelease(session, release); });
    const std::vector<ReleaseEpic> epics = co_await std::move(reading);
    if (std::none_of(epics.begin(), epics.end(), [&](const ReleaseEpic &row) { return row.epicID == epicID; }))
        throw QuorlError(arguments.tool() + ": that epic is not in this release.");
    auto requiring = lookups.require<Epic>(epicID);
    const Epic epic = co_await std::move(requiring);
    co_return co_await epicCoordinator(store, epic);
}

} // namespace quorl
