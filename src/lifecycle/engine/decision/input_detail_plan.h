#pragma once

#include "lifecycle/engine/decision/input_detail.h"
#include "record/types/epic.h"

#include <cstdint>
#include <string>

namespace quorl {

class StoreSession;
struct Input;
struct ProposalDocument;

namespace decision {

struct Common;

// What the plan sign-off reads of the record before the work snapshot.
struct PlanReads {
    Epic epic;
    std::size_t phases = 0;
    std::size_t stories = 0;
    std::int64_t subtasks = 0;
    std::int64_t prototypes = 0;
    // The role word of whoever wrote the plan.
    std::string author;
    std::string queueLine;
};

PlanReads planReads(StoreSession &session, const Input &input);
InputDetail planPage(const PlanReads &reads, const Common &common, const ProposalDocument &plan, Date now);

} // namespace decision

} // namespace quorl
