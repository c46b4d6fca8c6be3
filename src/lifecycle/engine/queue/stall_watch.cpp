#include "app/conversations/conversation_runtime.h"
#include "conversations/lifecycle/work_format.h"
#include "core/json/state_json.h"
#include "core/text/quoted_text.h"
#include "lifecycle/engine/agent_message.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/queue/lifecycle_queue.h"
#include "lifecycle/engine/record/record_text_lines.h"
#include "record/operations/finding_operations.h"
#include "record/operations/stage_completion_operations.h"
#include "record/project_store.h"
#include "record/queries/person_queries.h"
#include "record/queries/work_queries.h"
#include "record/releases/release_queries.h"
#include "record/setup/environment.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/note.h"
#include "record/types/question.h"
#include "record/vocabulary/one_line.h"

#include <algorithm>

namespace quorl {

namespace {

// A stall's steps that can go now: the conversation is live, not being
// cancelled, and there is a model to send through.
bool stallStepSendable(const LifecycleEngine &engine, const LifecycleStalls::Step &step)
{
    if (!engine.model())
        return false;
    const std::shared_ptr<ConversationRuntime> runtime = engine.runtime(step.conversation);
    return runtime && !runtime->cancelRequested;
}

std::string stallLines(const std::vector<std::string> &lines)
{
    std::string joined;
    for (const std::string &line : lines)
        joined += (joined.empty() ? "- " : "\n- ") + line;
    return joined;
}

} // namespace

QCoro::Task<LifecycleQueue::Persons> LifecycleQueue::waitingOnThePerson()
{
    const auto store = m_store;
    auto job = store->perform([](StoreSession &session) { return idsWaitingOnThePerson(session); });
    std::set<QUuid> found = co_await std::move(job);
    co_return LifecycleQueue::persons(std::move(found));
}

QCoro::Task<std::vector<LifecycleStalls::Stall>>
LifecycleQueue::stalls(std::vector<Epic> running, std::vector<Epic> awaitingCard,
                       std::map<QUuid, std::vector<std::string>> waitsOf)
{
    const std::shared_ptr<bool> alive = m_alive;
    const auto store = m_store;
    std::vector<LifecycleStalls::Stall> found;
    std::vector<StallHead> heads;
    const auto keep = [&found, &heads](DeveloperStall answer) {
        if (!answer.stall)
            return;
        if (answer.headOf)
            heads.push_back({found.size(), std::move(*answer.headOf)});
        found.push_back(std::move(*answer.stall));
    };
    const Persons persons = co_await waitingOnThePerson();
    goOn(alive);
    const std::string quietWords = LifecycleStalls::minutes(quietAfter);

    // Every story's standing, of every running epic, in one job and one
    // pass over the items: the watch runs on every tick.
    using Standings = std::vector<std::pair<StoryOutline, StoryStanding>>;
    const std::vector<QUuid> runningIDs = idsOf(running);
    auto standingsJob = store->perform([runningIDs](StoreSession &session) {
        std::map<QUuid, std::vector<StoryOutline>> storiesOf = storyOutlinesOfEpics(session, runningIDs);
        std::vector<StoryOutline> stories;
        for (const auto &[epicID, ofEpic] : storiesOf)
            stories.insert(stories.end(), ofEpic.begin(), ofEpic.end());
        std::map<QUuid, StoryStanding> standings = storyStandings(session, stories);
        std::map<QUuid, Standings> found;
        for (auto &[epicID, ofEpic] : storiesOf)
            for (StoryOutline &story : ofEpic) {
                StoryStanding standing = std::move(standings.at(story.id));
                found[epicID].emplace_back(std::move(story), std::move(standing));
            }
        return found;
    });
    const std::map<QUuid, Standings> standingsOf = co_await std::move(standingsJob);
    goOn(alive);
    if (!m_engine)
        throw Stopped{};
    const std::map<QUuid, std::vector<RoleConversation>> conversationsOf =
        co_await m_engine->conversationsAboutEpics(runningIDs);
    goOn(alive);

    for (const Epic &epic : running) {
        LifecycleEngine *engine = m_engine.get();
        if (!engine)
            throw Stopped{};
        static const std::vector<RoleConversation> noConversations;
        const auto about = conversationsOf.find(epic.id);
        const std::shared_ptr<ConversationRuntime> coordinator =
            engine->liveCoordinator(about == conversationsOf.end() ? noConversations : about->second);
        static const Standings none;
        const auto ofEpic = standingsOf.find(epic.id);
        const Standings &stories = ofEpic == standingsOf.end() ? none : ofEpic->second;

        bool inHand = false;
        std::vector<std::string> storyLines;
        for (const auto &[story, standing] : stories) {
            DeveloperStall answer = co_await developer(story, epic, coordinator, persons, standing);
            goOn(alive);
            inHand = inHand || answer.inHand;
            keep(std::move(answer));
            if (standing.merged)
                continue;
            std::string reason;
            if (!story.developerConversationID)
                reason = "not started";
            else if (m_engine && m_engine->runtime(story.developerConversationID))
                reason = "its developer is not working";
            else
                reason = "its developer\u2019s conversation is no longer in Quorl";
            storyLines.push_back(inQuotes(story.title) + ": at "
                                 + (stageWordOrDone(standing.stage))
                                 + ", " + reason);
        }

        if (!coordinator || !LifecycleStalls::isQuiet(*coordinator))
            continue;
        auto questionsJob = store->perform(
            [id = coordinator->id()](StoreSession &session) { return openQuestionsFor(session, id); });
        const std::vector<Question> questions = co_await std::move(questionsJob);
        goOn(alive);
        if (!questions.empty()) {
            const std::string count = WorkFormat::count(std::int64_t(questions.size()), "question");
            std::string key = "questions";
            std::string listed;
            for (const Question &question : questions) {
                key += " " + uppercaseUUID(question.id);
                listed += (listed.empty() ? "- " : "\n- ") + idText(question.id) + ": " + oneLine(question.text);
            }
            const std::string text = count + " routed to you on " + inQuotes(epic.title) + " "
                                     + (questions.size() == 1 ? "has" : "have")
                                     + " no answer, and whoever asked may be waiting:\n\n" + listed
                                     + "\n\nAnswer each with answer_question. One only the person can settle goes "
                                       "to them with ask.";
            found.push_back({epic.id, key, {{coordinator->id(), text}},
                             {EventSubjectKind::epic, epic.id,
                              "Stalled: its coordinator has not answered " + count + " routed to it."}});
            continue;
        }

        if (inHand || persons->contains(epic.id) || persons->contains(coordinator->id()) || !gating.empty()
            || !m_engine || m_engine->runsGates())
            continue;
        auto readyJob = store->perform([id = epic.id](StoreSession &session) { return isReady(session, id); });
        const bool ready = co_await std::move(readyJob);
        goOn(alive);
        if (ready)
            continue;
        bool freshnessMissing = false;
        if (!epic.tonight) {
            auto notesJob = store->perform(
                [id = epic.id](StoreSession &session) { return notesAbout(session, id, false); });
            const std::vector<Note> notes = co_await std::move(notesJob);
            goOn(alive);
            freshnessMissing = std::none_of(notes.begin(), notes.end(), [&](const Note &note) {
                return (!epic.pickedUpAt || note.createdAt >= *epic.pickedUpAt)
                       && note.text.starts_with("Freshness check:");
            });
        }
        if (!freshnessMissing) {
            const std::vector<Item> startableNow = co_await startable(epic);
            goOn(alive);
            if (!startableNow.empty())
                continue;
        }
        std::vector<std::string> lines;
        if (freshnessMissing)
            lines.push_back("The freshness check is not in, so no story starts: call freshness_check.");
        lines.insert(lines.end(), storyLines.begin(), storyLines.end());
        for (const std::string &line : waitsOf[epic.id])
            if (line.find("freshness check") == std::string::npos)
                lines.push_back(line);
        if (lines.empty())
            lines.push_back("Every story is merged and its epic gate has not gone green.");
        const std::string listed = stallLines(lines);
        const std::string text =
            "Nothing in " + inQuotes(epic.title) + " has moved for " + quietWords
            + ": no conversation is working, no gate is running, and nothing waits on the person. Where it stands:\n\n"
            + listed
            + "\n\nNothing will arrive to move it, and the epic is yours to deliver. Get it going: message a "
              "developer with message, run a gate with run_gate, fix what is red, re-plan or drop a story. If the "
              "epic cannot move without the person, ask them with ask, saying what is needed; what a story needs "
              "from them, its developer asks.";
        found.push_back({epic.id, listed, {{coordinator->id(), text}},
                         {EventSubjectKind::epic, epic.id,
                          "Stalled: nothing is moving and its coordinator, told, did not get it going. "
                              + lines.front()}});
    }

    std::map<QUuid, LifecycleEngine::RetroRecord> retroRecords;
    if (!awaitingCard.empty()) {
        if (!m_engine)
            throw Stopped{};
        auto recordsJob = m_engine->retroRecords(idsOf(awaitingCard));
        retroRecords = co_await std::move(recordsJob);
        goOn(alive);
    }
    for (const Epic &epic : awaitingCard) {
        LifecycleEngine *engine = m_engine.get();
        if (!engine)
            throw Stopped{};
        const LifecycleEngine::RetroStanding standing = engine->retroStanding(epic.id, retroRecords.at(epic.id));
        if (standing.kind != LifecycleEngine::RetroStanding::Kind::quiet || !standing.runtime)
            continue;
        const std::shared_ptr<ConversationRuntime> retro = standing.runtime;
        if (persons->contains(epic.id) || persons->contains(retro->id()))
            continue;
        LifecycleStalls::Stall stall;
        stall.subject = epic.id;
        stall.key = "retro " + uppercaseUUID(retro->id());
        stall.steps.push_back(
            {retro->id(), "Your turn ended and the report card of " + inQuotes(epic.title)
                              + " is not written. Nothing will arrive to wake you, and the epic is not finished "
                                "until the card is filed: write it now with write_report_card, from the notes and "
                                "measurements you were opened with."});
        if (!m_engine)
            throw Stopped{};
        const std::shared_ptr<ConversationRuntime> coordinator = co_await m_engine->coordinatorRuntime(epic);
        goOn(alive);
        if (coordinator)
            stall.steps.push_back(
                {coordinator->id(),
                 inQuotes(epic.title)
                     + " is ready and has no report card: its retro stopped without writing one, and Quorl\u2019s "
                       "nudge did not move it. The epic is not finished until the card is filed, and seeing that it "
                       "is written is yours. You do not write it, because it judges your plan: call start_retro, "
                       "which opens a new retro on the same notes and measurements."});
        stall.warning = {EventSubjectKind::epic, epic.id,
                         "Stalled: it is ready and has no report card. Its retro stopped without writing one, and "
                         "telling "
                             + std::string(stall.steps.size() == 1 ? "it" : "it and the coordinator")
                             + " did not move it."};
        found.push_back(std::move(stall));
    }

    std::vector<LifecycleStalls::Stall> releases = co_await releaseStalls(persons);
    goOn(alive);
    found.insert(found.end(), std::make_move_iterator(releases.begin()), std::make_move_iterator(releases.end()));

    auto environmentsJob = store->perform([](StoreSession &session) { return liveEnvironments(session); });
    const std::vector<Environment> environments = co_await std::move(environmentsJob);
    goOn(alive);
    for (const Environment &environment : environments) {
        if (!environment.inUseByID)
            continue;
        const std::optional<Item> item = co_await store->fetch<Item>(*environment.inUseByID);
        goOn(alive);
        if (!item || item->epicID)
            continue;
        DeveloperStall answer = co_await developer(StoryOutline::of(*item), std::nullopt, nullptr, persons);
        goOn(alive);
        keep(std::move(answer));
    }
    std::vector<LifecycleStalls::Stall> headed = co_await withHeads(std::move(found), std::move(heads));
    goOn(alive);
    co_return headed;
}

QCoro::Task<void> LifecycleQueue::watchStalls(std::vector<Epic> running, std::vector<Epic> awaitingCard,
                                              std::map<QUuid, std::vector<std::string>> waitsOf, Date at)
{
    const std::shared_ptr<bool> alive = m_alive;
    if (!m_engine)
        co_return;
    const auto store = m_store;
    const std::vector<LifecycleStalls::Stall> found = co_await stalls(running, awaitingCard, waitsOf);
    goOn(alive);

    std::set<QUuid> collected;
    for (const LifecycleStalls::Stall &stall : found)
        collected.insert(stall.subject);
    for (auto &[subject, memory] : quiet)
        if (!collected.contains(subject))
            memory.since.reset();

    const std::chrono::duration<double> wait(quietAfter);
    for (const LifecycleStalls::Stall &stall : found) {
        LifecycleEngine *engine = m_engine.get();
        if (!engine)
            throw Stopped{};
        LifecycleStalls::Quiet q;
        q.key = stall.key;
        if (const auto known = quiet.find(stall.subject); known != quiet.end() && known->second.key == stall.key)
            q = known->second;
        const int count = int(stall.steps.size());

        if (q.told) {
            const std::shared_ptr<ConversationRuntime> told = engine->runtime(q.told);
            if (told && !LifecycleStalls::isQuiet(*told)) {
                q.since = at;
                quiet[stall.subject] = q;
                continue;
            }
        }
        // A quiet stretch that began after `at` was counted on a clock set
        // back since: it counts again from now, or the ladder would stand
        // until the clock caught up with it.
        if (!q.since || *q.since > at) {
            q.since = at;
            quiet[stall.subject] = q;
            continue;
        }
        if (at - *q.since < wait || q.step > count) {
            quiet[stall.subject] = q;
            continue;
        }

        const std::optional<Date> lastSince = q.since;
        q.since = at;
        bool sent = false;
        while (q.step < count) {
            const LifecycleStalls::Step &step = stall.steps[std::size_t(q.step)];
            ++q.step;
            if (!stallStepSendable(*engine, step))
                continue;
            engine->deliver(AgentMessage::quorl(AgentMessageKind::stalled, step.text).text(), step.conversation);
            q.told = step.conversation;
            sent = true;
            break;
        }
        if (sent) {
            quiet[stall.subject] = q;
            continue;
        }

        // The ladder counts as spent only once its warning is in the record:
        // a failed write leaves the subject due, so the next tick records it.
        q.told.reset();
        const LifecycleStalls::Warning warning = stall.warning;
        auto warnJob = store->perform([warning](StoreSession &session) {
            return warn(session, warning.kind, warning.id, warning.text, std::nullopt);
        });
        try {
            co_await std::move(warnJob);
        } catch (...) {
            goOn(alive);
            q.since = lastSince;
            quiet[stall.subject] = q;
            throw;
        }
        goOn(alive);
        q.step = count + 1;
        quiet[stall.subject] = q;
    }
}

} // namespace quorl
