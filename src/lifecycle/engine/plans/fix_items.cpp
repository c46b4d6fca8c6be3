#include "lifecycle/engine/gates/gate_outcome.h"
#include "lifecycle/engine/gates/gate_report.h"
#include "lifecycle/engine/lifecycle_engine.h"

#include "record/operations/answer_operations.h"
#include "record/types/epic.h"
#include "record/operations/input_operations.h"
#include "record/types/item.h"
#include "record/queries/person_queries.h"
#include "record/types/phase.h"
#include "record/project_store.h"
#include "record/queries/work_queries.h"

#include <algorithm>

namespace quorl {

namespace {

std::vector<Item> fixItems(StoreSession &session, const QUuid &epicID, const std::string &title)
{
    std::vector<Item> unresolved = items(session, ResolutionFilter::unresolved(), epicID);
    std::erase_if(unresolved, [&](const Item &item) { return item.title != title; });
    return unresolved;
}

bool investigated(StoreSession &session, const QUuid &itemID)
{
    const std::vector<Input> open = inputsAbout(session, itemID, true);
    return std::any_of(open.begin(), open.end(), [](const Input &input) { return input.kind == InputKind::investigate; });
}

// The input that asks someone to decide on the fix item, holding up the
// phase or epic until they do.
void holdUp(StoreSession &session, const QUuid &itemID, const QUuid &holds)
{
    const Input input = requestInvestigate(session, itemID, std::nullopt);
    setHoldsUp(session, input.id, holds);
}

} // namespace

QCoro::Task<void> LifecycleEngine::openFixItem(GateOutcome outcome, Epic epic, std::optional<Phase> phase,
                                               std::string branch, std::string label)
{
    const EngineRecord store = m_store;
    const std::string title = fixTitle(epic, phase);
    const QUuid holds = phase ? phase->id : epic.id;
    const std::string body = gateReport(outcome, label) + "\n\nNo developer of its stories is open. Fix it on " + branch
                             + ": as a story, this starts there.";
    // The item, its input and the hold are one transaction: the title is
    // the key, so an item left without its input would be found by every
    // later red run and nothing would ever hold the phase up.
    auto writing = store->transaction([epicID = epic.id, title, holds, body](StoreSession &session) {
        const std::vector<Item> found = fixItems(session, epicID, title);
        if (!found.empty()) {
            // An item without its input can only come from before the
            // three writes were one; it is given what it lacks.
            for (const Item &item : found)
                if (!investigated(session, item.id))
                    holdUp(session, item.id, holds);
            return;
        }
        Item item(title, body, ItemPriority::high, 0, ItemSourceKind::story, 1, std::nullopt, std::nullopt,
                  std::nullopt, std::nullopt, std::nullopt, epicID, std::nullopt, std::nullopt, std::nullopt,
                  std::nullopt, false, PrototypeWish::optional);
        const Item stored = session.insert(item);
        holdUp(session, stored.id, holds);
    });
    co_await std::move(writing);
}

QCoro::Task<void> LifecycleEngine::withdrawFixItems(GateRun green, Epic epic, std::optional<Phase> phase)
{
    const EngineRecord store = m_store;
    const std::string answer = "The gate went green on " + green.commitSHA.substr(0, 7) + ".";
    auto withdrawing = store->perform([epicID = epic.id, title = fixTitle(epic, phase), answer](StoreSession &session) {
        for (const Item &item : fixItems(session, epicID, title))
            for (const Input &input : inputsAbout(session, item.id, true))
                if (input.kind == InputKind::investigate)
                    quorl::answer(session, input.id, InputVerdict::wontDo, answer);
    });
    co_await std::move(withdrawing);
}

} // namespace quorl
