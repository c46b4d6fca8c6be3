#include "operations_fixture.h"

#include "record/operations/epic_field_operations.h"
#include "record/sql_value.h"

#include <functional>

namespace quorl::testing {
namespace {

class EpicFieldTest : public OperationsTest {
protected:
    Epic stored(const QUuid &id) { return *session().fetch<Epic>(id, true); }
    bool set(const QUuid &id, std::function<void(Epic &)> change, bool unchangedWritesNothing)
    {
        clock().advance(Duration(1000));
        return setEpicField(session(), id, change, unchangedWritesNothing);
    }
};

TEST_F(EpicFieldTest, AnEqualValueIsWrittenOnlyWhenAsked)
{
    struct Case {
        const char *name;
        bool unchangedWritesNothing;
        bool written;
    };
    for (const Case &c : {Case{"compared", true, false}, Case{"always", false, true}}) {
        SCOPED_TRACE(c.name);
        const Epic epic = addEpic("Checkout");
        const bool written = set(epic.id, [](Epic &e) { e.holdAtPhaseGates = false; }, c.unchangedWritesNothing);
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(stored(epic.id).updatedAt != epic.updatedAt, c.written);
    }
}

TEST_F(EpicFieldTest, EachSaveKeepsWhatOtherSavesWroteMeanwhile)
{
    const Epic epic = addEpic("Checkout");
    const Epic other = addEpic("Basket");
    // Another writer changes the title after a pane loaded its copy.
    Epic renamed = stored(epic.id);
    renamed.title = "Checkout, again";
    update(renamed);

    EXPECT_TRUE(set(epic.id, [](Epic &e) { e.coordinatorRePlans = true; }, true));
    EXPECT_TRUE(set(epic.id, [](Epic &e) { e.holdAtPhaseGates = true; }, true));
    EXPECT_TRUE(set(epic.id, [&](Epic &e) { e.startsAfterEpicID = other.id; }, false));
    const Epic after = stored(epic.id);
    EXPECT_TRUE(after.coordinatorRePlans);
    EXPECT_TRUE(after.holdAtPhaseGates);
    EXPECT_EQ(after.startsAfterEpicID, other.id);
    EXPECT_EQ(after.title, "Checkout, again");

    EXPECT_TRUE(set(epic.id, [](Epic &e) { e.startsAfterEpicID.reset(); }, true));
    EXPECT_EQ(session().database().queryInt(
                  "SELECT count(*) FROM epics WHERE starts_after_epic_id IS NULL AND id = ?", {sqlUUID(epic.id)}),
              1);
}

TEST_F(EpicFieldTest, AMissingOrDeletedEpicIsRefusedOnEitherPath)
{
    const Epic gone = addEpic("Gone");
    session().remove<Epic>(gone.id);
    const QUuid never = QUuid::createUuid();
    for (const QUuid &id : {gone.id, never}) {
        for (bool compared : {true, false}) {
            EXPECT_REFUSED(set(id, [](Epic &e) { e.tonight = true; }, compared),
                           "The record has no epic " + storedUUID(id) + ".");
        }
    }
    EXPECT_FALSE(stored(gone.id).tonight);
}

} // namespace
} // namespace quorl::testing
