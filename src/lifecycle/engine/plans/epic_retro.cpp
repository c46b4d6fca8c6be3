#include "app/conversations/conversation_runtime.h"
#include "conversations/conversation_opening.h"
#include "core/quorl_error.h"
#include "core/time/clock.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/plans/retro_text.h"
#include "lifecycle/engine/queue/lifecycle_stalls.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/stretches/lifecycle_stretches.h"
#include "record/operations/conversation_operations.h"
#include "record/project_store.h"
#include "record/queries/person_queries.h"
#include "record/queries/stage_completion.h"
#include "record/queries/work_queries.h"
#include "record/types/epic.h"
#include "record/vocabulary/quoted_name.h"

#include <algorithm>

namespace quorl {
namespace {

std::vector<RoleConversation> openRetros(std::vector<RoleConversation> rows)
{
    std::erase_if(rows, [](const RoleConversation &row) { return row.role != ConversationRole::retro || row.closedAt; });
    return rows;
}

} // namespace

QCoro::Task<std::shared_ptr<ConversationRuntime>> LifecycleEngine::startRetro(QUuid epicID)
{
    const std::shared_ptr<LifecycleEngine> self = held();
    const EngineRecord store = m_store;
    const RecordLookups records = lookups();
    auto requiring = records.require<Epic>(epicID);
    const Epic epic = co_await std::move(requiring);
    auto reading = store->perform([epicID](StoreSession &session) {
        const auto completions = completionsOf(session, StageSubject::epic(epicID), false);
        return std::any_of(completions.begin(), completions.end(), [](const StageCompletion &completion) {
            return completion.stage == Stage::epic(EpicStage::gate);
        });
    });
    const bool green = co_await std::move(reading);
    if (!green)
        throw QuorlError(quotedName(epic.title) + " has no green gate; the retro follows it.");
    auto gathering = RetroText::read(store, epicID, clock().now());
    const RetroText retro = co_await std::move(gathering);
    auto skilling = skillText(ConversationRole::retro);
    std::optional<std::string> skill = co_await std::move(skilling);

    ConversationOpening opening;
    opening.role = ConversationRole::retro;
    opening.skill = std::move(skill);
    opening.record = retro.text();
    auto opening_ = open(ConversationRole::retro, ConversationAbout{ConversationAboutKind::epic, epicID}, m_project,
                         std::move(opening), "Retro: " + epic.title);
    std::shared_ptr<ConversationRuntime> opened = co_await std::move(opening_);
    co_return opened;
}

QCoro::Task<LifecycleEngine::RetroStanding> LifecycleEngine::retroStanding(QUuid epicID)
{
    std::vector<QUuid> epicIDs{epicID};
    auto reading = retroRecords(std::move(epicIDs));
    const std::map<QUuid, RetroRecord> records = co_await std::move(reading);
    co_return retroStanding(epicID, records.at(epicID));
}

QCoro::Task<std::map<QUuid, LifecycleEngine::RetroRecord>>
LifecycleEngine::retroRecords(std::vector<QUuid> epicIDs) const
{
    const EngineRecord store = m_store;
    auto reading = store->perform([epicIDs = std::move(epicIDs)](StoreSession &session) {
        std::map<QUuid, RetroRecord> records;
        for (const QUuid &id : epicIDs) {
            RetroRecord &record = records[id];
            const std::optional<Epic> epic = session.fetch<Epic>(id);
            if (!epic)
                continue;
            record.epicLive = true;
            record.cardWritten = bool(epic->reportCard);
            if (!record.cardWritten)
                record.conversations = conversationsAbout(session, id);
        }
        return records;
    });
    std::map<QUuid, RetroRecord> records = co_await std::move(reading);
    // Once the engine is gone no retro of its runs: every epic without a
    // card stands as not running.
    co_return records;
}

LifecycleEngine::RetroStanding LifecycleEngine::retroStanding(const QUuid &epicID, const RetroRecord &record) const
{
    using Kind = RetroStanding::Kind;
    if (!record.epicLive)
        failMissingRecord(requirementWord(static_cast<const Epic *>(nullptr)), epicID);
    // A card, even an empty one, finishes the retro whatever still runs.
    if (record.cardWritten)
        return RetroStanding{Kind::cardWritten, nullptr};
    std::vector<RoleConversation> open = openRetros(record.conversations);
    std::stable_sort(open.begin(), open.end(), [](const RoleConversation &left, const RoleConversation &right) {
        return left.openedAt > right.openedAt;
    });
    for (const RoleConversation &row : open) {
        const std::shared_ptr<ConversationRuntime> live = runtime(row.id);
        if (!live)
            continue;
        // The limit comes first: a held retro is quiet too, but waiting it
        // out is not a stall.
        if (LifecycleStretches::heldByUsageLimit(live->error()))
            return RetroStanding{Kind::heldByLimit, live};
        if (LifecycleStalls::isQuiet(*live))
            return RetroStanding{Kind::quiet, live};
        return RetroStanding{Kind::atWork, live};
    }
    return RetroStanding{Kind::notRunning, nullptr};
}

QCoro::Task<std::shared_ptr<ConversationRuntime>> LifecycleEngine::restartRetro(QUuid epicID)
{
    const EngineRecord store = m_store;
    auto reading = store->perform([epicID](StoreSession &session) { return conversationsAbout(session, epicID); });
    std::vector<RoleConversation> rows = co_await std::move(reading);
    const std::vector<RoleConversation> open = openRetros(std::move(rows));
    for (const RoleConversation &row : open) {
        auto closing = store->perform([id = row.id](StoreSession &session) { closeConversation(session, id); });
        co_await std::move(closing);
    }
    auto starting = startRetro(epicID);
    std::shared_ptr<ConversationRuntime> started = co_await std::move(starting);
    co_return started;
}

} // namespace quorl
