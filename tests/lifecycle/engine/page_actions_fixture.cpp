#include "page_actions_fixture.h"

#include "core/files/file_access.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/agent_message.h"
#include "record/operations/planning_operations.h"
#include "record/queries/person_queries.h"
#include "record/sql_value.h"
#include "record/types/event.h"
#include "support/wait_until.h"

namespace quorl::testing {

PageActionsTest::PageActionsTest()
{
    writeFileAtomically(project / "README.md", "# Shop\n\nA shop that sells loose tea by the gram.\n");
    lifecycle = &counting;
}

void PageActionsTest::openEngine()
{
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject()));
    open();
}

LifecycleEngine &PageActionsTest::engine() const
{
    auto *engine = dynamic_cast<LifecycleEngine *>(session->engine().get());
    EXPECT_TRUE(engine);
    return *engine;
}

std::string PageActionsTest::failure(QCoro::Task<void> action)
{
    try {
        runTask(std::move(action));
    } catch (const QuorlError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return error.what();
    }
    return {};
}

std::vector<std::string> PageActionsTest::awaitTurns(const QUuid &conversation, std::size_t count) const
{
    EXPECT_TRUE(waitUntil([&] { return turns(conversation).size() >= count; }));
    return turns(conversation);
}

std::string PageActionsTest::fromPerson(AgentMessageKind kind, const std::string &body)
{
    return AgentMessage::person(kind, body).text();
}

Conversation PageActionsTest::plannerOf(std::string_view leading)
{
    return member(ConversationRole::planner, ConversationAbout{ConversationAboutKind::item, fixedID(leading)});
}

Item PageActionsTest::proposed(std::string_view leading, const Conversation &planner)
{
    const QUuid by = planner.id;
    const QUuid item = fixedID(leading);
    return runTask(store().perform([item, by](StoreSession &session) {
        return proposeOutcome(session, item, ItemShape::story, "Weigh tea", {}, by);
    }));
}

std::size_t PageActionsTest::events(EventKind kind, const QUuid &subject)
{
    const auto all = runTask(store().list<Event>());
    return std::size_t(std::count_if(all.begin(), all.end(), [&](const Event &event) {
        return event.kind == kind && event.subjectID == subject;
    }));
}

std::size_t PageActionsTest::rowsOf(const std::string &table)
{
    return std::size_t(runTask(store().perform([table](StoreSession &session) {
        return session.database().queryInt("SELECT count(*) FROM " + table).value_or(-1);
    })));
}

std::vector<RoleConversation> PageActionsTest::planners(const QUuid &subject)
{
    std::vector<RoleConversation> rows =
        runTask(store().perform([subject](StoreSession &session) { return conversationsAbout(session, subject); }));
    std::erase_if(rows, [](const RoleConversation &row) { return row.role != ConversationRole::planner; });
    return rows;
}

} // namespace quorl::testing
