#include "lifecycle/pages/retro_tick.h"

#include "app/model/app_model.h"
#include "record/project_store.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::waitUntil;
using namespace std::chrono_literals;

TEST(RetroTick, ShowsItsStateAndAClickOnlyRunsTheAction)
{
    struct Case {
        bool closed;
        const char *label;
        const char *symbol;
        const char *help;
    };
    const Case cases[] = {{false, "Tick off", "circle", RetroTick::openHelp},
                          {true, "Ticked off", "checkmark.circle.fill", RetroTick::closedHelp}};
    for (const Case &c : cases) {
        int clicks = 0;
        RetroTick tick(c.closed, [&] { ++clicks; });
        EXPECT_EQ(tick.text(), QString::fromLatin1(c.label));
        EXPECT_EQ(tick.symbol(), QString::fromLatin1(c.symbol));
        EXPECT_EQ(tick.toolTip(), QString::fromLatin1(c.help));
        EXPECT_FALSE(tick.icon().isNull());
        tick.click();
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(tick.closed(), c.closed);
    }
}

// A real record with the ready epic "Checkout" and its report card.
class RetroActionsTest : public testing::ViewFixture {
protected:
    AppModel &model = root();
    Epic checkout = written(addEpic("Checkout"));

    Epic written(Epic epic)
    {
        epic.reportCard = "## Went well";
        return change(epic);
    }
    std::optional<Date> closedAt(const QUuid &id)
    {
        return testing::runTask(store->fetch<Epic>(id))->retroClosedAt;
    }
    // Ticks and waits until the record shows `expected`.
    void tickUntil(const QUuid &id, bool closed, bool expected)
    {
        RetroActions::tick(id, closed, store, model);
        ASSERT_TRUE(waitUntil([&] { return closedAt(id).has_value() == expected; }));
    }
};

TEST_F(RetroActionsTest, ATickIsKeptOnARepeatAndTakenBackByAnUntick)
{
    tickUntil(checkout.id, true, true);
    const std::optional<Date> first = closedAt(checkout.id);
    clock.advance(5min);
    RetroActions::tick(checkout.id, true, store, model);
    RetroActions::tick(checkout.id, false, store, model);
    RetroActions::tick(checkout.id, false, store, model);
    // The store runs the writes in order: the repeat kept the date, the
    // unticks left none.
    ASSERT_TRUE(waitUntil([&] { return !closedAt(checkout.id).has_value(); }));
    EXPECT_TRUE(first.has_value());
    EXPECT_FALSE(model.issue().has_value());

    // Ticking again records a fresh date.
    tickUntil(checkout.id, true, true);
    EXPECT_GT(*closedAt(checkout.id), *first);
}

TEST_F(RetroActionsTest, AFailedTickPutsTheStoresSentenceInTheIssueLineAndWritesNothing)
{
    struct Case {
        const char *label;
        QUuid epic;
        bool withoutStore;
        std::optional<std::string> issue;
    };
    const Epic unwritten = addEpic("Basket");
    const Case cases[] = {
        {"no report card", unwritten.id, false, "\u2018Basket\u2019 has no report card to tick off yet."},
        {"no record", checkout.id, true, "No project record is open."},
        {"no such epic", QUuid::createUuid(), false, std::nullopt},
    };
    for (const Case &c : cases) {
        model.setIssue(std::string("earlier"));
        RetroActions::tick(c.epic, true, c.withoutStore ? nullptr : store, model);
        ASSERT_TRUE(waitUntil([&] { return model.issue() != std::optional<std::string>("earlier"); })) << c.label;
        ASSERT_TRUE(model.issue().has_value()) << c.label;
        if (c.issue)
            EXPECT_EQ(*model.issue(), *c.issue) << c.label;
        else
            EXPECT_FALSE(model.issue()->empty()) << c.label;
    }
    EXPECT_FALSE(closedAt(unwritten.id).has_value());
    EXPECT_FALSE(closedAt(checkout.id).has_value());
}

} // namespace
} // namespace quorl
