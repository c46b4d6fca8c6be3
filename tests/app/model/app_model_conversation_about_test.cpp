#include "app_model_fixture.h"

#include "app/conversations/conversation_runtime.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

const QUuid storyID = QUuid::fromString(QLatin1String("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d"));

class AppModelConversationAbout : public ::testing::Test, protected testing::AppModelFixture {};

TEST_F(AppModelConversationAbout, PrefersTheRoleAmongTheConversationsAboutTheRecord)
{
    struct Listed {
        std::string title;
        ConversationRole role;
        std::string kind;
        std::string id;
    };
    struct Case {
        const char *name;
        std::vector<Listed> listed;
        ConversationRole asked;
        std::optional<std::string> found;
    };
    const std::string upper = "A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D";
    const std::string lower = "a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d";
    const std::string other = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    const Case cases[] = {
        {"two developers: the first in list order",
         {{"checker", ConversationRole::patternChecker, "story", upper},
          {"first", ConversationRole::developer, "story", lower},
          {"second", ConversationRole::developer, "story", upper}},
         ConversationRole::developer,
         "first"},
        {"only another role: that one",
         {{"elsewhere", ConversationRole::developer, "story", other},
          {"checker", ConversationRole::patternChecker, "story", upper}},
         ConversationRole::developer,
         "checker"},
        {"the subject's kind is not compared",
         {{"item", ConversationRole::planner, "item", upper}},
         ConversationRole::planner,
         "item"},
        {"a subject id that is no UUID never matches",
         {{"braces", ConversationRole::developer, "story", "{" + upper + "}"},
          {"words", ConversationRole::developer, "story", "story one"}},
         ConversationRole::developer,
         std::nullopt},
        {"nothing listed", {}, ConversationRole::developer, std::nullopt},
    };
    for (const Case &c : cases) {
        const std::unique_ptr<AppModel> root = makeRoot(false);
        for (const Listed &listed : c.listed) {
            auto runtime = listConversation(*root, listed.title, makeProject("shop").string());
            Conversation record = runtime->record();
            record.role = listed.role;
            record.subject = AgentToolSubject{listed.kind, listed.id};
            runtime->setRecord(std::move(record));
        }
        const std::shared_ptr<ConversationRuntime> found = root->conversation(storyID, c.asked);
        EXPECT_EQ(found ? std::optional(found->record().title) : std::nullopt, c.found) << c.name;
    }
}

} // namespace
} // namespace quorl
