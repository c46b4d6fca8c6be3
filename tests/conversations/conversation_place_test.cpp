#include "conversations/conversation_place.h"
#include "core/conversations/conversation.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(ConversationPlaceTest, NamesTheDocumentElseTheSubjectAndRoleElseTheRole)
{
    struct Case {
        const char *name;
        ConversationRole role;
        std::optional<AgentToolSubject> subject;
        std::optional<std::string> document;
        std::optional<ConversationPlace> place;
    };
    using R = ConversationRole;
    const Case cases[] = {
        {"a pattern", R::patternChecker, std::nullopt, ".quorl/patterns/naming/files.md",
         ConversationPlace{"Pattern · files.md", "doc.text.magnifyingglass"}},
        {"a principle anywhere else", R::adhoc, AgentToolSubject{"story", "S"}, "docs/patterns/clarity.md",
         ConversationPlace{"Principle · clarity.md", "book.closed"}},
        {"a folder that only starts like the patterns", R::adhoc, std::nullopt, ".quorl/patterns-old/a.md",
         ConversationPlace{"Principle · a.md", "book.closed"}},
        {"a developer on a story", R::developer, AgentToolSubject{"story", "S"}, std::nullopt,
         ConversationPlace{"Story · developer", "list.bullet.rectangle"}},
        {"a coordinator on an epic", R::coordinator, AgentToolSubject{"epic", "E"}, std::nullopt,
         ConversationPlace{"Epic · coordinator", "paperplane"}},
        {"a project manager on an item", R::projectManager, AgentToolSubject{"item", "I"}, std::nullopt,
         ConversationPlace{"Item · project manager", "lightbulb"}},
        {"ad hoc on a story", R::adhoc, AgentToolSubject{"story", "S"}, std::nullopt,
         ConversationPlace{"Story", "list.bullet.rectangle"}},
        {"kinds are exact", R::planner, AgentToolSubject{"Story", "S"}, std::nullopt,
         ConversationPlace{"Planner", "person.crop.circle"}},
        {"a release subject", R::releaseAgent, AgentToolSubject{"release", "R"}, std::nullopt,
         ConversationPlace{"Release agent", "person.crop.circle"}},
        {"a role about the whole project", R::patternChecker, std::nullopt, std::nullopt,
         ConversationPlace{"Pattern checker", "person.crop.circle"}},
        {"ad hoc about nothing", R::adhoc, std::nullopt, std::nullopt, std::nullopt},
        {"ad hoc about a release", R::adhoc, AgentToolSubject{"release", "R"}, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        Conversation conversation;
        conversation.role = c.role;
        conversation.subject = c.subject;
        conversation.document = c.document;
        EXPECT_EQ(ConversationPlace::of(conversation), c.place) << c.name;
    }
}

} // namespace
} // namespace quorl
