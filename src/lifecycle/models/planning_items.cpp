#include "lifecycle/models/planning_items.h"

#include "core/quorl_error.h"
#include "record/project_store.h"
#include "record/queries/resolution_filter.h"
#include "record/queries/work_queries.h"
#include "record/store_session.h"
#include "record/types/item.h"
#include "record/vocabulary/text_trimming.h"

namespace quorl {

QCoro::Task<Item> PlanningItems::create(std::string title, std::string description, std::optional<ItemShape> becomes,
                                        PrototypeWish prototype, std::shared_ptr<ProjectStore> store)
{
    std::string trimmed = trimmedOfWhitespaceAndLineBreaks(title);
    if (trimmed.empty())
        throw QuorlError("A new item needs its title.");
    auto ranking = store->perform([](StoreSession &session) {
        std::optional<std::int64_t> highest;
        for (const Item &item : items(session, ResolutionFilter::unresolved()))
            if (item.priority == ItemPriority::unsorted && (!highest || item.rank > *highest))
                highest = item.rank;
        return highest ? Item::rankAfter(*highest) : std::int64_t(0);
    });
    const std::int64_t rank = co_await std::move(ranking);
    Item item(std::move(trimmed), trimmedOfWhitespaceAndLineBreaks(description), ItemPriority::unsorted, rank,
              ItemSourceKind::person, 1, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
              std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, prototype, becomes);
    auto inserting = store->insert(std::move(item));
    co_return co_await std::move(inserting);
}

} // namespace quorl
