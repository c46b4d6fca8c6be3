#pragma once

#include "record/types/input.h"
#include "record/types/item.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

class StoreSession;

// The answer kept on a green light that an epic gave its coordinator's
// re-plan by itself.
inline constexpr std::string_view automaticGreenLight = "Automatic: this epic signs off its coordinator's re-plans.";

// A sent plan item, with the green-light inputs it opened in epic order.
struct SubmittedPlan {
    Item item;
    std::vector<Input> proposals;
};

// The planner sends a signed-off item's write-up: every epic of the plan
// that is neither signed off nor building waits for the person's green
// light, and the item is resolved as planned the first time.
SubmittedPlan submitItemPlan(StoreSession &session, const QUuid &itemID, const QUuid &by,
                             std::optional<std::int64_t> minutes);
// A coordinator's re-plan of an epic, waiting for the person's green light.
Input rePlan(StoreSession &session, const QUuid &epicID, const std::string &planHash, const std::string &changes,
             const QUuid &by, std::optional<std::int64_t> minutes, const std::optional<std::string> &previousPlan);
// A re-plan on an epic that signs off its coordinator's re-plans: green-lit
// in the same transaction.
Input rePlanGreenLit(StoreSession &session, const QUuid &epicID, const std::string &planHash,
                     const std::string &changes, const QUuid &by, const std::optional<std::string> &previousPlan);
// The person sends the epic's waiting plan back with a note.
Input sendBackPlan(StoreSession &session, const QUuid &epicID, const std::string &note);
// Inside the caller's transaction: the verdict event, then the answer.
Input sendBackPlanRow(StoreSession &session, const Input &greenLight, const std::string &note);

} // namespace quorl
