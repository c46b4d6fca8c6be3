#include "lifecycle/engine/lifecycle_engine.h"

#include "app/conversations/conversation_runtime.h"
#include "conversations/conversation_opening.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/agent_message.h"
#include "lifecycle/engine/record/lifecycle_record_text.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "record/operations/conversation_operations.h"
#include "record/types/epic.h"
#include "record/operations/epic_composition_operations.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/queries/person_queries.h"
#include "record/operations/plan_operations.h"
#include "record/operations/plan_submission_operations.h"
#include "record/project_store.h"
#include "record/vocabulary/quoted_name.h"
#include "record/sql_value.h"
#include "record/queries/work_queries.h"

#include <algorithm>

namespace quorl {

namespace {

constexpr std::string_view composedHeading = "### An epic the person composed";

std::string quotedList(const std::vector<Item> &stories)
{
    std::string list;
    for (const Item &story : stories) {
        if (!list.empty())
            list += ", ";
        list += quotedName(story.title);
    }
    return list;
}

} // namespace

QCoro::Task<QUuid> LifecycleEngine::composeEpic(std::string title, std::vector<QUuid> stories)
{
    auto composing =
        m_store->perform([title, stories](StoreSession &session) { return quorl::composeEpic(session, title, stories); });
    const Epic epic = co_await std::move(composing);
    m_stretches->reloadSoon();
    co_return epic.id;
}

QCoro::Task<void> LifecycleEngine::setStories(QUuid epic, std::vector<QUuid> stories)
{
    auto setting = m_store->perform([epic, stories](StoreSession &session) { return setStoriesOfEpic(session, epic, stories); });
    co_await std::move(setting);
    m_stretches->reloadSoon();
}

QCoro::Task<void> LifecycleEngine::deleteEpic(QUuid epic)
{
    auto deleting = m_store->perform([epic](StoreSession &session) { deleteProposal(session, epic); });
    co_await std::move(deleting);
    m_stretches->reloadSoon();
}

std::string LifecycleEngine::planEpicNow(const Epic &epic, const std::vector<Item> &stories)
{
    const std::string list = quotedList(stories);
    std::vector<Item> unplaced;
    std::copy_if(stories.begin(), stories.end(), std::back_inserter(unplaced),
                 [](const Item &story) { return !story.phaseID; });
    const std::string id = storedUUID(epic.id);
    const std::string title = quotedName(epic.title);
    const std::string rule = "Its stories are the person's choice: plan exactly these, all of them and no others ("
                             + list + "), passing each one's item_id.";
    const std::string closing = "Then call submit_plan: the plan goes to the person for their sign-off, and they "
                                "start the build. You do not run the epic; it gets a coordinator of its own when its "
                                "build starts.";
    if (epic.planOutOfDateAt) {
        std::string text = "The person changed the stories of " + title
                           + ", so its plan is out of date and cannot be signed off. Update it with write_plan and "
                             "epic_id "
                           + id + ".";
        if (!unplaced.empty())
            text += " New and in no phase yet: " + quotedList(unplaced) + ".";
        return text + " " + rule + " " + closing;
    }
    if (!epic.itemID) {
        const std::string count = stories.size() == 1 ? "a story" : std::to_string(stories.size()) + " stories";
        return "The person put " + count + " together as the epic " + title
               + " on Epics and asked you to plan it. The stories carry the intent: read them, and the code where it "
                 "matters, then write the plan with write_plan and epic_id "
               + id
               + ": the epic's paragraph, phases cut by dependency with what each proves, and each story's touches "
                 "and tests. "
               + rule + " " + closing;
    }
    return "The person asked for the plan of " + title + " to be written again. Revise it with write_plan and epic_id "
           + id + ". " + rule + " " + closing;
}

QCoro::Task<void> LifecycleEngine::planEpic(QUuid epicID)
{
    const RecordLookups records = lookups();
    auto reading = records.require<Epic>(epicID);
    const Epic epic = co_await std::move(reading);
    if (epic.buildStartedAt)
        throw QuorlError(quotedName(epic.title) + "'s build has started; its coordinator changes the plan.");
    auto listing = m_store->perform([epicID](StoreSession &session) { return storiesOfEpic(session, epicID); });
    std::vector<Item> stories = co_await std::move(listing);
    std::erase_if(stories, [](const Item &item) { return !item.isStory(); });
    if (stories.empty())
        throw QuorlError(quotedName(epic.title) + " has no stories to plan.");
    auto readme = requireReadmeForPlanner();
    co_await std::move(readme);
    const std::string instruction = planEpicNow(epic, stories);
    if (epic.itemID) {
        const QUuid planID = *epic.itemID;
        auto finding = openPlanner(planID);
        const std::optional<QUuid> planner = co_await std::move(finding);
        if (planner && runtime(planner)) {
            tellAsPerson(planner, AgentMessageKind::updatePlan, instruction);
            m_stretches->reloadSoon();
            co_return;
        }
        auto planReading = records.require<Item>(planID);
        const Item plan = co_await std::move(planReading);
        auto opening = openItemPlanner(plan, instruction);
        co_await std::move(opening);
        m_stretches->reloadSoon();
        co_return;
    }
    // A composed epic's planner is about the epic itself.
    auto finding = openPlanner(epicID);
    const std::optional<QUuid> planner = co_await std::move(finding);
    if (planner && runtime(planner)) {
        tellAsPerson(planner, AgentMessageKind::updatePlan, instruction);
        m_stretches->reloadSoon();
        co_return;
    }
    auto recording = LifecycleRecordText(m_store).epic(epicID);
    const std::string record = co_await std::move(recording);
    auto skilling = skillText(ConversationRole::planner);
    const std::optional<std::string> brief = co_await std::move(skilling);
    if (!brief)
        throw QuorlError("The planner's brief could not be read.");
    const std::size_t section = brief->find(composedHeading);
    if (section == std::string::npos)
        throw QuorlError("The planner's brief has no section for an epic the person composed.");
    ConversationOpening opening;
    opening.role = ConversationRole::planner;
    opening.skill = "# Planner\n\n" + brief->substr(section);
    opening.record = record + "\n\n## Now\n\n" + instruction;
    auto opening_ = open(ConversationRole::planner, ConversationAbout{ConversationAboutKind::epic, epicID}, m_project,
                         std::move(opening), epic.title);
    co_await std::move(opening_);
    m_stretches->reloadSoon();
}

QCoro::Task<void> LifecycleEngine::signOffEpic(QUuid epicID)
{
    const KeptKey key{"signOffEpic", epicID};
    auto reading = lookups().require<Epic>(epicID);
    const Epic epic = co_await std::move(reading);
    auto resuming = resumed(key, [epicID](StoreSession &session) {
        const std::optional<Epic> stored = session.fetch<Epic>(epicID);
        return stored && stored->signedOffAt;
    });
    const bool finished = co_await std::move(resuming);
    if (finished)
        co_return;
    const bool replan = epic.buildStartedAt.has_value();
    auto signing = m_store->perform([epicID](StoreSession &session) { return quorl::signOffEpic(session, epicID); });
    co_await std::move(signing);
    auto announcing = restOf(key, "The sign-off is recorded",
                             {[this, epicID, replan] { return announceGreenLight(epicID, replan, false); }});
    co_await std::move(announcing);
    m_stretches->reloadSoon();
}

QCoro::Task<void> LifecycleEngine::startBuild(QUuid epicID)
{
    auto starting = startingBuild({"startBuild", epicID},
                                  [epicID](StoreSession &session) { return quorl::startBuild(session, epicID); });
    co_await std::move(starting);
}

QCoro::Task<void> LifecycleEngine::signOffAndStartBuild(QUuid epicID)
{
    auto starting = startingBuild({"signOffAndStartBuild", epicID}, [epicID](StoreSession &session) {
        return quorl::signOffAndStartBuild(session, epicID);
    });
    co_await std::move(starting);
}

QCoro::Task<void> LifecycleEngine::startingBuild(KeptKey key, std::function<Epic(StoreSession &)> write)
{
    const QUuid epicID = key.second;
    auto resuming = resumed(key, [epicID](StoreSession &session) {
        const std::optional<Epic> stored = session.fetch<Epic>(epicID);
        return stored && stored->buildStartedAt;
    });
    const bool finished = co_await std::move(resuming);
    if (finished)
        co_return;
    auto starting = m_store->perform([write](StoreSession &session) { return write(session); });
    co_await std::move(starting);
    auto closing = restOf(key, "The build start is recorded", {[this, epicID] { return closeEpicPlannerIfDone(epicID); }});
    co_await std::move(closing);
    m_stretches->reloadSoon();
}

QCoro::Task<void> LifecycleEngine::sendBackPlan(QUuid epicID, std::string note)
{
    const KeptKey key{"sendBackPlan", epicID};
    auto resuming = resumed(key, [epicID](StoreSession &session) {
        const std::vector<Input> open = inputsAbout(session, epicID, true);
        return std::none_of(open.begin(), open.end(),
                            [](const Input &input) { return input.kind == InputKind::greenLight; });
    });
    const bool finished = co_await std::move(resuming);
    if (finished)
        co_return;
    auto sending =
        m_store->perform([epicID, note](StoreSession &session) { return quorl::sendBackPlan(session, epicID, note); });
    const Input greenLight = co_await std::move(sending);
    auto telling = restOf(key, "The send-back is recorded",
                          {[this, epicID, greenLight, note] { return planSentBack(epicID, greenLight, note); }});
    co_await std::move(telling);
    m_stretches->reloadSoon();
}

QCoro::Task<void> LifecycleEngine::closeEpicPlannerIfDone(QUuid epicID)
{
    auto reading = lookups().require<Epic>(epicID);
    const Epic epic = co_await std::move(reading);
    if (epic.itemID) {
        auto closing = closePlannerIfDone(*epic.itemID);
        co_await std::move(closing);
        co_return;
    }
    if (!epic.buildStartedAt)
        co_return;
    auto closing = closeOpenPlanners(epicID);
    co_await std::move(closing);
}

} // namespace quorl
