#include "lifecycle/engine/plans/plan_checks.h"

#include "core/quorl_error.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/plans/plan_specs.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "record/project_store.h"
#include "record/queries/proof_queries.h"
#include "record/queries/work_queries.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/story_test.h"

#include <algorithm>

namespace quorl {

QCoro::Task<Item> signedOffPlan(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller, std::string tool,
                                std::optional<ItemShape> shape)
{
    const std::optional<ConversationAbout> about = caller.about;
    if (!about || about->kind != ConversationAboutKind::item)
        throw QuorlError(tool + " writes up the outcome of the item this conversation is about, and it is about " +
                         (about ? "a " + std::string(rawValue(about->kind)) : std::string("nothing")) + ".");
    auto requiring = engine->lookups().require<Item>(about->id);
    Item item = co_await std::move(requiring);
    if (item.resolution && *item.resolution != Resolution::planned)
        throw QuorlError(tool + ": ‘" + item.title + "’ is not being planned; it was resolved as " +
                         std::string(rawValue(*item.resolution)) + ".");
    if (!item.signedOffAt)
        throw QuorlError(tool + ": the person has not signed an outcome off. Propose it with propose_outcome once "
                                "the discussion is complete, and write it up once they have signed it off.");
    if (shape && item.outcome && *shape != *item.outcome)
        throw QuorlError(tool + ": the signed-off outcome is " +
                         (*item.outcome == ItemShape::epic ? "an epic; write it with write_plan"
                                                           : "a story; write it with write_story") +
                         ".");
    co_return item;
}

QCoro::Task<std::optional<Epic>> composedEpic(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                              std::string tool)
{
    const std::optional<ConversationAbout> about = caller.about;
    if (!about || about->kind != ConversationAboutKind::epic)
        co_return std::nullopt;
    auto requiring = engine->lookups().require<Epic>(about->id);
    Epic epic = co_await std::move(requiring);
    if (epic.itemID)
        throw QuorlError(tool + ": ‘" + epic.title + "’ was written from a Planning item; its planner is that item's.");
    co_return epic;
}

QCoro::Task<void> requireTheEpicsStories(std::shared_ptr<LifecycleEngine> engine, Epic epic,
                                         std::vector<StorySpec> specs)
{
    const EngineRecord store = engine->store();
    const QUuid epicID = epic.id;
    auto reading = store->perform([epicID](StoreSession &session) { return storiesOfEpic(session, epicID); });
    std::vector<Item> chosen = co_await std::move(reading);
    std::erase_if(chosen, [](const Item &story) { return !story.isStory(); });
    std::set<QUuid> matched;
    for (const StorySpec &spec : specs) {
        const auto match = std::find_if(chosen.begin(), chosen.end(), [&](const Item &story) {
            return spec.itemID ? story.id == *spec.itemID : story.title == spec.title;
        });
        if (match == chosen.end())
            throw QuorlError("write_plan: ‘" + spec.title + "’ is not one of ‘" + epic.title +
                             "’'s stories. The person chose them: plan exactly those, each by its item_id; say in "
                             "your reply if one is missing.");
        matched.insert(match->id);
    }
    std::string missing;
    for (const Item &story : chosen)
        if (!matched.contains(story.id))
            missing += (missing.empty() ? "‘" : ", ‘") + story.title + "’";
    if (!missing.empty())
        throw QuorlError("write_plan: the plan leaves out " + missing + ". The person chose ‘" + epic.title +
                         "’'s stories: plan every one; say in your reply if one does not belong.");
}

QCoro::Task<std::vector<std::string>> planChecks(std::shared_ptr<LifecycleEngine> engine, QUuid epicID)
{
    const EngineRecord store = engine->store();
    // One read: each story's selected tests as a set, in story order.
    auto reading = store->perform([epicID](StoreSession &session) {
        std::vector<std::pair<std::string, std::set<QUuid>>> stories;
        for (const Item &story : storiesOfEpic(session, epicID)) {
            std::set<QUuid> selected;
            for (const StoryTest &link : storyTestsOfStory(session, story.id))
                if (link.selected)
                    selected.insert(link.testID);
            stories.emplace_back(story.title, std::move(selected));
        }
        return stories;
    });
    const auto stories = co_await std::move(reading);
    std::vector<std::string> advice;
    std::map<std::set<QUuid>, std::vector<std::string>> sameTests;
    for (const auto &[title, selected] : stories) {
        if (selected.empty())
            advice.push_back("‘" + title + "’ has no tests.");
        else
            sameTests[selected].push_back(title);
    }
    for (const auto &[tests, titles] : sameTests) {
        if (titles.size() < 2)
            continue;
        std::string text;
        for (const std::string &title : titles)
            text += (text.empty() ? "‘" : " and ‘") + title + "’";
        advice.push_back(text + " run the same tests; they are probably one story.");
    }
    std::sort(advice.begin(), advice.end());
    co_return advice;
}

} // namespace quorl
