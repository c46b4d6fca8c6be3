#include "record_builders.h"

#include "core/quorl_error.h"
#include "lifecycle/engine/actions/record_only_actions.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/option.h"
#include "record/project_store.h"
#include "record/types/question.h"
#include "record/operations/question_operations.h"
#include "record/row.h"

#include <functional>
#include <map>

namespace quorl::testing {
namespace {

class RecordOnlyActionsTest : public RecordFixture {
protected:
    RecordOnlyActions actions{store};

    std::string failure(QCoro::Task<void> action)
    {
        try {
            runTask(std::move(action));
        } catch (const QuorlError &error) {
            return error.message();
        }
        return {};
    }
    std::map<std::string, std::int64_t> rowCounts()
    {
        return runTask(store->perform([](StoreSession &session) {
            std::map<std::string, std::int64_t> counts;
            for (const Row &table : session.database().query(
                     "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", {},
                     "sqlite_master")) {
                const std::string name = table.text("name");
                counts[name] = session.database().queryInt("SELECT count(*) FROM \"" + name + "\"").value_or(-1);
            }
            return counts;
        }));
    }
    Item item(const QUuid &id) { return *runTask(store->fetch<Item>(id)); }
};

// A gate's run awaited for its refusal alone.
QCoro::Task<void> ended(QCoro::Task<GateEnd> run)
{
    co_await std::move(run);
}

TEST_F(RecordOnlyActionsTest, EveryActionThatWouldStartWorkIsRefusedAndTouchesNothing)
{
    const QUuid planning = add(itemRecord("Scales")).id;
    const QUuid ghost = fixedID("99");
    const auto before = rowCounts();
    struct Case {
        const char *name;
        std::function<QCoro::Task<void>()> action;
        const char *sentence;
    };
    const std::vector<Case> cases{
        {"planEpic", [&] { return actions.planEpic(ghost); }, "The sample record opens no conversations."},
        {"resolve", [&] { return actions.resolve(planning, ItemVerdict::wontDo, "No."); },
         "The sample record resolves nothing."},
        {"start", [&] { return actions.start(planning); }, "The sample record starts nothing."},
        {"runStoryGate", [&] { return ended(actions.runStoryGate(ghost)); }, "The sample record runs no gates."},
        {"cancelGate", [&] { return actions.cancelGate(GateKind::epic, ghost); }, "The sample record runs no gates."},
        {"runTest", [&] { return ended(actions.runTest(ghost)); }, "The sample record runs no tests."},
        {"startPlanner", [&] { return actions.startPlanner(planning); }, "The sample record opens no conversations."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure(c.action()), c.sentence);
    }
    EXPECT_EQ(rowCounts(), before);
}

TEST_F(RecordOnlyActionsTest, TheRecordsOwnWritesGoThroughTheStore)
{
    const QUuid tins = add(itemRecord("Tins", Resolution::story)).id;
    const QUuid epicID = runTask(actions.composeEpic("Tea club", {tins}));
    EXPECT_EQ(runTask(store->fetch<Epic>(epicID))->title, "Tea club");
    EXPECT_EQ(item(tins).epicID, epicID);
    EXPECT_EQ(failure(actions.deleteEpic(epicID)), "");
    EXPECT_FALSE(item(tins).epicID);
    std::string refused;
    try {
        runTask(actions.composeEpic("Empty", {}));
    } catch (const QuorlError &error) {
        refused = error.message();
    }
    EXPECT_EQ(refused, "An epic needs at least one story.");

    Item ranked = itemRecord("Scales");
    ranked.rank = 7;
    const QUuid scales = add(ranked).id;
    EXPECT_EQ(failure(actions.setSettings(scales, {ItemPriority::high, ItemShape::epic, PrototypeWish::required})), "");
    EXPECT_EQ(item(scales).priority, ItemPriority::high);
    EXPECT_EQ(item(scales).rank, 7);
    EXPECT_EQ(item(scales).becomes, ItemShape::epic);
    EXPECT_EQ(failure(actions.editDescription(scales, "Brass.\n")), "");
    EXPECT_EQ(item(scales).body, "Brass.\n");

    remove<Item>(scales);
    const auto before = rowCounts();
    EXPECT_EQ(failure(actions.setSettings(scales, {ItemPriority::low, std::nullopt, PrototypeWish::none})),
              "That item is no longer in the record.");
    EXPECT_EQ(rowCounts(), before);
}

TEST_F(RecordOnlyActionsTest, AnswersAreStoredOneByOneUntilOneFails)
{
    const QUuid asker = add(conversationRecord()).id;
    const auto asked = [&](const char *text) {
        const QUuid question = add(questionRecord(asker, text)).id;
        return std::pair(question, add(inputRecord(InputKind::answer, question)).id);
    };
    const auto [first, firstInput] = asked("Which scale?");
    const auto [second, secondInput] = asked("Which jar?");
    const QUuid foreign = add(Option(OptionAboutKind::question, first, 0, "Brass", "", false)).id;

    EXPECT_EQ(failure(actions.answer({{firstInput, "Brass.", {}}, {secondInput, "Glass.", foreign}})),
              "That option belongs to another show or question.");
    EXPECT_EQ(runTask(store->fetch<Question>(first))->answer, "Brass.");
    EXPECT_FALSE(runTask(store->fetch<Question>(second))->answer);
    EXPECT_EQ(failure(actions.answer({})), "");
}

} // namespace
} // namespace quorl::testing
