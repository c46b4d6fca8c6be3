#pragma once

#include "record/vocabulary/vocabulary_work.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>

namespace quorl {

class ProjectStore;
struct Item;

// The write behind the Planning page's new-item form.
struct PlanningItems {
    // A new unsorted item from the person, ranked after the open unsorted
    // items; title and description trimmed. The rank is read before the
    // insert, apart from it, so two additions at once may share a rank and
    // then keep the store's order by creation.
    static QCoro::Task<Item> create(std::string title, std::string description, std::optional<ItemShape> becomes,
                                    PrototypeWish prototype, std::shared_ptr<ProjectStore> store);
};

} // namespace quorl
