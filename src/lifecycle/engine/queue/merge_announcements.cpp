#include "lifecycle/engine/lifecycle_engine.h"

#include "lifecycle/engine/agent_message.h"
#include "lifecycle/engine/developer_at_work.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "record/types/epic.h"
#include "record/queries/history_queries.h"
#include "record/queries/person_queries.h"
#include "record/project_store.h"
#include "record/types/role_conversation.h"
#include "record/queries/stage_completion.h"
#include "record/queries/work_queries.h"

#include <algorithm>

namespace quorl {

QCoro::Task<std::vector<DeveloperAtWork>> LifecycleEngine::developersAtWork(QUuid epicID) const
{
    const EngineRecord store = m_store;
    auto reading = store->perform([epicID](StoreSession &session) {
        std::vector<DeveloperAtWork> developers;
        for (Item &story : storiesOfEpic(session, epicID)) {
            if (!story.isStory() || !story.developerConversationID)
                continue;
            const std::vector<StageCompletion> completions
                = completionsOf(session, StageSubject::story(story.id), false);
            const bool merged = std::any_of(completions.begin(), completions.end(), [](const StageCompletion &done) {
                return done.isLive() && done.stage == Stage::story(StoryStage::merged);
            });
            if (merged)
                continue;
            const QUuid conversation = *story.developerConversationID;
            developers.push_back({std::move(story), conversation});
        }
        return developers;
    });
    co_return co_await std::move(reading);
}

QCoro::Task<void> LifecycleEngine::announceMerge(Item story, QUuid epicID, std::string into, std::string commit)
{
    auto reading = developersAtWork(epicID);
    const std::vector<DeveloperAtWork> developers = co_await std::move(reading);
    const std::string body = "\u2018" + story.title + "\u2019 merged into " + into + " at " + commit.substr(0, 7)
                             + ". If your story builds on it, merge " + into
                             + " into your branch now; otherwise carry on. Nothing to reply.";
    const std::string text = AgentMessage::quorl(AgentMessageKind::merged, body).text();
    for (const DeveloperAtWork &developer : developers)
        if (developer.story.id != story.id)
            deliver(text, developer.conversation);
}

// The envelope says the person spoke even for an automatic sign-off: the
// person's setting decided it.
QCoro::Task<void> LifecycleEngine::announceGreenLight(QUuid epicID, bool replan, bool automatic)
{
    if (!replan)
        co_return;
    const EngineRecord store = m_store;
    const RecordLookups records = lookups();
    auto requiring = records.require<Epic>(epicID);
    const Epic epic = co_await std::move(requiring);
    auto reading = store->perform([epicID](StoreSession &session) { return eventsFor(session, epicID); });
    const std::vector<Event> events = co_await std::move(reading);
    std::string reason;
    const auto last = std::find_if(events.rbegin(), events.rend(),
                                   [](const Event &event) { return event.kind == EventKind::rePlan; });
    if (last != events.rend() && last->detail)
        reason = " (" + *last->detail + ")";

    auto listing = developersAtWork(epicID);
    const std::vector<DeveloperAtWork> developers = co_await std::move(listing);
    const std::string who = automatic ? "Quorl signed off" : "The person signed off";
    const std::string note = automatic ? ", as the person set for this epic" : "";
    const std::string body = who + " \u2018" + epic.title + "\u2019's re-plan" + reason + note
                             + ". If you were holding for it, carry on; read_record your story if the re-plan may "
                               "have changed it. Nothing to reply.";
    const std::string text = AgentMessage::person(AgentMessageKind::greenLight, body).text();
    for (const DeveloperAtWork &developer : developers)
        deliver(text, developer.conversation);
    if (automatic)
        co_return;

    std::optional<QUuid> coordinator = epic.coordinatorConversationID;
    if (!coordinator) {
        auto finding = store->perform([epicID](StoreSession &session) { return conversationsAbout(session, epicID); });
        const std::vector<RoleConversation> about = co_await std::move(finding);
        for (const RoleConversation &row : about)
            if (row.role == ConversationRole::coordinator && !row.closedAt)
                coordinator = row.id;
    }
    if (!coordinator)
        co_return;
    deliver(AgentMessage::person(AgentMessageKind::greenLight,
                                 "The person signed off your re-plan" + reason
                                     + ". Quorl has told the epic's running developers; message a story only if the "
                                       "change asks something different of it.")
                .text(),
            *coordinator);
}

} // namespace quorl
