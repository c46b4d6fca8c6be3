#include "app/agents/agent_client.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/usage/compaction_policy.h"
#include "conversations/usage/context_limits.h"
#include "core/json/state_json.h"

namespace quorl {
namespace {

// The idle compaction goes this long before the cache would cool, so the
// compaction itself still reads the prompt from the warm cache.
constexpr auto beforeCooling = std::chrono::seconds(30);

bool isClaude(const ConversationRuntime &runtime)
{
    return runtime.record().provider == Provider::claude;
}

std::int64_t contextTotal(const ConversationRuntime &runtime)
{
    return runtime.contextSnapshot() ? runtime.contextSnapshot()->total : 0;
}

} // namespace

void AppModel::considerCompaction(ConversationRuntime &runtime, Date now)
{
    if (!isClaude(runtime))
        return;
    const std::optional<ContextSnapshot> &snapshot = runtime.contextSnapshot();
    const std::int64_t used = contextTotal(runtime);
    const ContextLimits &limits = contextLimits();
    const std::optional<std::int64_t> soft = limits.softLimit(snapshot ? snapshot->model : runtime.model());
    if (runtime.compactionPending && runtime.compactionPending->kind == CompactionReason::Kind::limit && snapshot
        && soft && used < *soft)
        runtime.compactionPending.reset();
    if (snapshot && limits.compactionMode != CompactionMode::off && !runtime.compactionPending && soft
        && used >= *soft) {
        compact(runtime, CompactionReason::atLimit(used, *soft));
        return;
    }
    armIdleCompaction(runtime, now);
}

void AppModel::compactBeforeSendingIfCold(ConversationRuntime &runtime, Date now)
{
    if (!isClaude(runtime) || runtime.compactionPending || runtime.busy())
        return;
    const std::optional<Date> due = idleCompactionTime(runtime, now);
    if (!due || *due > now)
        return;
    compact(runtime, CompactionReason::whenIdle(contextTotal(runtime)));
}

void AppModel::armIdleCompaction(ConversationRuntime &runtime, Date now)
{
    runtime.idleCompaction.cancel();
    if (!isClaude(runtime) || runtime.compactionPending)
        return;
    const std::optional<Date> due = idleCompactionTime(runtime, now);
    if (!due)
        return;
    const std::int64_t context = contextTotal(runtime);
    QPointer<AppModel> self(this);
    std::weak_ptr<ConversationRuntime> weak = AppModel::runtime(runtime.id());
    const Duration wait = std::chrono::ceil<Duration>(*due - now);
    // The cache cools on the provider's clock, which runs on while this
    // machine sleeps.
    runtime.idleCompaction = services().clock.scheduleThroughSleep(wait, [self, weak, context] {
        const std::shared_ptr<ConversationRuntime> target = weak.lock();
        if (!self || !target)
            return;
        TimerHandle spent = std::move(target->idleCompaction);
        // The conversation may have changed while the timer waited.
        if (target->busy() || !target->approvals().empty() || target->compactionPending)
            return;
        if (self->idleCompactionTime(*target, self->services().clock.now()))
            self->compact(*target, CompactionReason::whenIdle(context));
    });
}

std::optional<Date> AppModel::idleCompactionTime(const ConversationRuntime &runtime, Date now) const
{
    const ContextLimits &limits = contextLimits();
    const std::optional<ContextSnapshot> &snapshot = runtime.contextSnapshot();
    if (!snapshot || limits.compactionMode != CompactionMode::atLimitAndWhenIdle || limits.idleFloorTokens < 1
        || snapshot->total < limits.idleFloorTokens)
        return std::nullopt;
    const std::optional<PromptCacheState> &cache = runtime.promptCache();
    // With no request since the last compaction there is nothing new to
    // compact, however long the conversation waits.
    if (!cache || (runtime.compactedAt && cache->lastRequestAt <= *runtime.compactedAt))
        return std::nullopt;
    return std::max(cache->expiry() - beforeCooling, now);
}

void AppModel::compact(ConversationRuntime &runtime, const CompactionReason &reason)
{
    if (!isClaude(runtime) || !runtime.record().sessionID || runtime.forking() || !runtime.approvals().empty()
        || runtime.historyReloadRequired() || runtime.needsRecordSave() || runtime.compactionPending)
        return;
    runtime.idleCompaction.cancel();
    runtime.compactionPending = reason;
    const std::string id = uppercaseUUID(QUuid::createUuid());
    runtime.compactionMessageID = id;
    DispatchRequest request(CompactionPolicy::instruction(contextLimits().preserveRecentTurns),
                            QuorlMessage{reason.label()});
    request.permissionMode = runtime.permissionMode();
    request.id = id;
    dispatchInput(runtime, std::move(request));
}

void AppModel::compactionSettled(ConversationRuntime &runtime, bool landed, Date at)
{
    runtime.settleCompaction(landed ? std::optional<Date>(at) : std::nullopt);
}

} // namespace quorl
