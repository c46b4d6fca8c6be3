#include "screens/story_conversation.h"

#include "support/run_task.h"
#include "support/views/view_fixture.h"

namespace quorl::testing {

Conversation storyConversation(ViewFixture &fixture,
                               const std::function<void(const Item &story, const RoleConversation &row)> &fill)
{
    std::vector<RoleConversation> rows = runTask(fixture.store->list<RoleConversation>());
    std::vector<Item> items = runTask(fixture.store->list<Item>());
    if (rows.empty()) {
        items = {fixture.addStory("Checkout")};
        rows = {fixture.addRoleConversation(ConversationRole::developer, ConversationAboutKind::story, items[0].id,
                                            fixture.minutesAgo(60))};
        fill(items[0], rows[0]);
    }
    Conversation record = ViewFixture::conversation(ConversationRole::developer, subjectOf("story", items[0].id),
                                                    fixture.minutesAgo(60), fixture.projectRoot.string());
    record.id = rows[0].id;
    return record;
}

} // namespace quorl::testing
