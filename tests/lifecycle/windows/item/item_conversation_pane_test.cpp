#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/views/embedded_conversation.h"
#include "lifecycle/windows/item/item_conversation_pane.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace std::chrono_literals;

class ItemConversationPaneTest : public testing::ViewFixture {
protected:
    AppModel &model = root();
    testing::ConversationViewFixture host{app.clock, app.hub, reading()};
    Item item = addItem("Login page");

    std::shared_ptr<ConversationRuntime> talk(ConversationRole role, const char *kind, Date created)
    {
        const Conversation record = conversation(role, testing::subjectOf(kind, item.id), created, projectRoot.string());
        return std::make_shared<ConversationRuntime>(record, app.clock);
    }
    static QUuid shownID(ItemConversationPane &pane)
    {
        return pane.conversation() ? pane.conversation()->runtime()->id() : QUuid();
    }
};

TEST_F(ItemConversationPaneTest, ShowsTheNewestPlannerConversationOfTheItemElseThePlaceholder)
{
    ItemConversationPane pane(model, item.id, host.services);
    EXPECT_FALSE(pane.conversation());
    const auto labels = pane.findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](QLabel *l) { return l->text() == QStringLiteral("No discussion yet"); }));
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel *l) {
        return l->text() == QStringLiteral("The planner starts when you start the discussion.");
    }));

    const auto older = talk(ConversationRole::planner, "item", now - 2h);
    const auto asStory = talk(ConversationRole::planner, "story", now - 1h);
    const auto developer = talk(ConversationRole::developer, "story", now);
    model.shared().setConversations({older, developer});
    ASSERT_TRUE(testing::waitUntil([&] { return pane.conversation() != nullptr; }));
    EXPECT_EQ(shownID(pane), older->id()) << "a developer about the same item never shows here";

    model.shared().setConversations({older, asStory, developer});
    ASSERT_TRUE(testing::waitUntil([&] { return shownID(pane) == asStory->id(); }))
        << "the item as a story counts, and the newest wins";

    model.shared().setConversations({developer});
    ASSERT_TRUE(testing::waitUntil([&] { return pane.conversation() == nullptr; }));
    EXPECT_FALSE(pane.findChild<QWidget *>(QStringLiteral("noDiscussion"))->isHidden());
}

} // namespace
} // namespace quorl
