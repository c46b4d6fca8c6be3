#include "conversations/lifecycle_record_fixture.h"
#include "lifecycle/models/planning_reads.h"
#include "lifecycle/models/planning_snapshot.h"
#include "record/database/sqlite_database.h"
#include "record/project_store.h"
#include "record/queries/progress_queries.h"
#include "record/queries/story_progress.h"
#include "record/sql_value.h"
#include "record/store_session.h"
#include "record/types/event.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

class PlanningReadsTest : public LifecycleRecordTest {
protected:
    void deferral(const QUuid &subject, EventSubjectKind kind, Date at, const std::string &detail)
    {
        add(Event(at, EventKind::itemDeferred, kind, subject, std::nullopt, std::nullopt, detail));
    }

    void runSQL(const std::string &statement, const QUuid &id)
    {
        runTask(store->perform([&](StoreSession &session) { session.database().run(statement, {sqlUUID(id)}); }));
    }
};

// The read for all open items at once gives each item what the reads of
// that item alone give: the open inputs of its own progress, picked out of
// inputs of every kind about items, shows, questions, epics and findings,
// live and gone; and the deferring story of its own history, from events
// written out of their time order, on the item and on its subtask.
TEST_F(PlanningReadsTest, EachItemGetsTheInputsAndTheDeferralItsOwnReadsGive)
{
    const Surface phone = addSurface("Pixel");
    const Item asked = addItem("Asked");
    const Item deferred = addItem("Deferred", std::nullopt, ItemSourceKind::story);
    const Item split = addItem("Split", std::nullopt, ItemSourceKind::story);
    const Item quiet = addItem("Quiet", std::nullopt, ItemSourceKind::errors);
    const Item written = addStory("Written");
    const Item gone = addItem("Gone");

    const QUuid planner
        = addRoleConversation(ConversationRole::planner, ConversationAboutKind::item, asked.id, minutesAgo(90)).id;
    const QUuid developer
        = addRoleConversation(ConversationRole::developer, ConversationAboutKind::item, written.id, minutesAgo(90))
              .id;
    const Show shown = addShow(asked.id, std::nullopt, phone.id, planner, minutesAgo(80));
    const Show withdrawn = addShow(asked.id, std::nullopt, phone.id, planner, minutesAgo(79));
    const Show storyShow = addShow(written.id, std::nullopt, phone.id, developer, minutesAgo(78));
    const Show goneShow = addShow(gone.id, std::nullopt, phone.id, planner, minutesAgo(77));
    const Question question = addQuestion(planner, "Which login?", minutesAgo(76));
    const Question dropped = addQuestion(planner, "Which page?", minutesAgo(75));
    const Question elsewhere = addQuestion(developer, "Which branch?", minutesAgo(74));
    const Epic epic = addEpic("Accounts");

    addInput(InputKind::investigate, asked.id, minutesAgo(60));
    addInput(InputKind::signOff, asked.id, minutesAgo(59));
    addInput(InputKind::look, shown.id, minutesAgo(58), std::nullopt, phone.id);
    addInput(InputKind::direction, withdrawn.id, minutesAgo(57), std::nullopt, phone.id);
    addInput(InputKind::answer, question.id, minutesAgo(56));
    addInput(InputKind::answer, dropped.id, minutesAgo(55));
    addInput(InputKind::answer, elsewhere.id, minutesAgo(54));
    addInput(InputKind::look, storyShow.id, minutesAgo(53), std::nullopt, phone.id);
    addInput(InputKind::direction, goneShow.id, minutesAgo(52), std::nullopt, phone.id);
    addInput(InputKind::greenLight, epic.id, minutesAgo(51));
    addInput(InputKind::housekeeping, QUuid::createUuid(), minutesAgo(50));
    addInput(InputKind::investigate, gone.id, minutesAgo(49));
    // Opened earliest but written last: the order is by opening.
    addInput(InputKind::signOff, quiet.id, minutesAgo(61));
    const Input answered = addInput(InputKind::investigate, quiet.id, minutesAgo(48));
    const Input removed = addInput(InputKind::investigate, quiet.id, minutesAgo(47));
    runSQL("UPDATE inputs SET answered_at = opened_at, verdict = 'investigate' WHERE id = ?", answered.id);
    runTask(store->remove<Input>(removed.id));
    runTask(store->remove<Show>(withdrawn.id));
    runTask(store->remove<Question>(dropped.id));
    runSQL("UPDATE items SET deleted_at = created_at WHERE id = ?", gone.id);

    // Written in the other order than their times.
    deferral(deferred.id, EventSubjectKind::item, minutesAgo(10), "from Later");
    deferral(deferred.id, EventSubjectKind::item, minutesAgo(30), "from Earlier");
    const Subtask part = addSubtask(split.id, 0, "The first half");
    deferral(split.id, EventSubjectKind::item, minutesAgo(20), "from Own");
    deferral(part.id, EventSubjectKind::subtask, minutesAgo(40), "from Its subtask");
    deferral(written.id, EventSubjectKind::item, minutesAgo(35), "from A story's");

    runTask(store->perform([&](StoreSession &session) {
        const PlanningReads reads = PlanningReads::read(session, nullptr);
        std::vector<QUuid> open;
        for (const Item &item : reads.open)
            open.push_back(item.id);
        EXPECT_EQ(open, (std::vector<QUuid>{asked.id, deferred.id, split.id, quiet.id}));
        for (const Item &item : reads.open) {
            const auto inputs = reads.openInputs.find(item.id);
            EXPECT_EQ(inputs == reads.openInputs.end() ? std::vector<Input>{} : inputs->second,
                      storyProgress(session, item.id).openInputs)
                << item.title;
            const auto from = reads.deferredFrom.find(item.id);
            EXPECT_EQ(from == reads.deferredFrom.end() ? std::nullopt : from->second,
                      PlanningSnapshot::deferredFrom(session, item.id))
                << item.title;
        }
        EXPECT_EQ(reads.openInputs.at(asked.id).size(), 4u) << "its own two, its live show's, its live question's";
        EXPECT_EQ(reads.openInputs.at(quiet.id).size(), 1u);
        EXPECT_EQ(reads.deferredFrom.at(deferred.id), "Earlier");
        EXPECT_EQ(reads.deferredFrom.at(split.id), "Its subtask");
    }));
}

} // namespace
} // namespace quorl::testing
