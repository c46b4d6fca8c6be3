#include "lifecycle/engine/snapshot/lifecycle_overview.h"

#include "lifecycle/engine/snapshot/overview_gaps.h"

#include "app/app_log.h"
#include "core/system_log.h"
#include "record/project_store.h"
#include "record/types/input.h"
#include "record/queries/person_queries.h"

#include <algorithm>

namespace quorl {

static_assert(quorlRecordChanged == ProjectStore::didChange);

const std::vector<GoingOn::State> &GoingOn::states()
{
    static const std::vector<State> order{State::exploring, State::coding, State::gate, State::releasing};
    return order;
}

std::string_view GoingOn::rawValue(State state)
{
    switch (state) {
    case State::exploring:
        return "exploring";
    case State::coding:
        return "coding";
    case State::gate:
        return "in a gate";
    case State::releasing:
        return "releasing";
    }
    return {};
}

std::optional<GoingOn::State> GoingOn::fromRawValue(std::string_view text)
{
    for (State candidate : states())
        if (rawValue(candidate) == text)
            return candidate;
    return std::nullopt;
}

std::string GoingOn::label() const
{
    return std::to_string(names.size()) + " " + std::string(rawValue(state));
}

std::string LifecycleOverview::housekeepingCount() const
{
    if (housekeepingSetUp >= 1)
        return std::to_string(housekeepingSetUp) + " to set up · " + std::to_string(housekeepingProposed) + " proposed";
    return std::to_string(housekeepingOpen) + " open · " + std::to_string(housekeepingProposed) + " proposed";
}

std::vector<HousekeepingRow> LifecycleOverview::setupRows() const
{
    std::vector<HousekeepingRow> rows;
    std::copy_if(housekeeping.begin(), housekeeping.end(), std::back_inserter(rows), [](const HousekeepingRow &row) {
        return row.part && row.status != HousekeepingRow::Status::done;
    });
    return rows;
}

std::string LifecycleOverview::count(std::int64_t n, std::string_view noun, std::optional<std::string_view> plural)
{
    std::string text = std::to_string(n) + " ";
    if (n == 1)
        return text + std::string(noun);
    if (plural)
        return text + std::string(*plural);
    return text + std::string(noun) + "s";
}

void logGaps(const std::vector<std::string> &gaps, const std::shared_ptr<AppLog> &log)
{
    for (const std::string &line : gaps) {
        if (log)
            log->record(line, LogCategory::engine);
        else
            writeSystemLog(SystemLogLevel::standard, rawValue(LogCategory::engine), line);
    }
}

namespace {

template<typename T>
struct WithGaps {
    T value;
    std::vector<std::string> gaps;
};

} // namespace

QCoro::Task<LifecycleOverview> LifecycleOverview::load(std::shared_ptr<ProjectStore> store, Date now,
                                                       std::shared_ptr<AppLog> log)
{
    // One job on the store's executor: the main thread only waits, and the
    // reads run back to back without a transaction around them.
    // Named before it is awaited: g++ 12 destroys the temporaries of a
    // co_await expression twice.
    auto read = store->perform([now, projectID = store->projectID()](StoreSession &session) {
        WithGaps<LifecycleOverview> result;
        result.value = build(session, projectID, now, result.gaps);
        return result;
    });
    WithGaps<LifecycleOverview> result = co_await std::move(read);
    logGaps(result.gaps, log);
    co_return std::move(result.value);
}

QCoro::Task<std::vector<NeedsYouRow>> LifecycleOverview::needsYouRows(std::shared_ptr<ProjectStore> store,
                                                                  std::shared_ptr<AppLog> log)
{
    auto read = store->perform([](StoreSession &session) {
        WithGaps<std::vector<NeedsYouRow>> result;
        result.value = buildNeedsYou(session, quorl::needsYou(session), result.gaps);
        return result;
    });
    WithGaps<std::vector<NeedsYouRow>> result = co_await std::move(read);
    logGaps(result.gaps, log);
    co_return std::move(result.value);
}

} // namespace quorl
