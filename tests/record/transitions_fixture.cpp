#include "transitions_fixture.h"

#include "record/operations/environment_operations.h"
#include "record/queries/person_queries.h"
#include "record/operations/question_operations.h"

namespace quorl::testing {

Item TransitionsTest::withOutcome(Item item, ItemShape shape)
{
    item.outcome = shape;
    item.outcomeName = item.title;
    item.outcomeProposedAt = session().now();
    return update(item);
}

Item TransitionsTest::signedOffItem(const std::string &title, ItemShape shape)
{
    Item item = withOutcome(addItem(title), shape);
    item.signedOffAt = session().now();
    return update(item);
}

Epic TransitionsTest::planEpic(const QUuid &planItemID, const std::string &title, std::optional<std::string> planHash)
{
    Epic epic = addEpic(title, std::move(planHash));
    epic.itemID = planItemID;
    return update(epic);
}

Item TransitionsTest::planStory(const QUuid &planItemID, const std::string &title, std::optional<QUuid> epicID)
{
    Item story = addStory(title);
    story.planItemID = planItemID;
    story.epicID = epicID;
    return update(story);
}

Epic TransitionsTest::buildingEpic(const std::string &title)
{
    Epic epic = addEpic(title, "hash");
    epic.signedOffAt = session().now();
    epic.buildStartedAt = session().now();
    return update(epic);
}

Phase TransitionsTest::addPhase(const QUuid &epicID, std::int64_t position)
{
    return session().insert(Phase(epicID, position, "Phase " + std::to_string(position), "it holds"));
}

ProjectTest TransitionsTest::addTest(const std::string &name, TestStatus status)
{
    return session().insert(ProjectTest(name, "unit", "run " + name, "it works", status, std::nullopt, std::nullopt,
                                        std::nullopt, std::nullopt, std::nullopt));
}

Environment TransitionsTest::addEnvironment()
{
    return insertEnvironment(session(), Environment(0, EnvironmentMode::worktree, "/tmp/env", std::nullopt,
                                                    std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                    std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                    std::nullopt, EnvironmentStatus::up));
}

Question TransitionsTest::askPerson(const QUuid &subjectID, const std::string &text)
{
    const RoleConversation planner
        = addConversation(ConversationRole::planner, ConversationAboutKind::item, subjectID);
    return ask(session(), text, std::nullopt, {}, std::nullopt, QuestionRoute::person, planner.id, std::nullopt,
               std::nullopt, std::nullopt);
}

Input TransitionsTest::openInputAbout(const QUuid &aboutID)
{
    const auto open = inputsAbout(session(), aboutID, true);
    if (open.empty())
        throw QuorlError("The test expected an open input.");
    return open.front();
}

} // namespace quorl::testing
