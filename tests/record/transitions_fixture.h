#pragma once

#include "operations_fixture.h"

#include "record/setup/environment.h"
#include "record/setup/project_test.h"
#include "record/types/phase.h"
#include "record/types/question.h"

#include <string>
#include <vector>

namespace quorl::testing {

// The operations fixture with the records that lifecycle transitions start
// from: outcomes, plans, phases, tests, environments and open questions.
class TransitionsTest : public OperationsTest {
protected:
    using History = std::vector<std::pair<std::string, std::optional<std::string>>>;

    // An item in Planning with a proposed outcome, as the planner leaves it.
    Item withOutcome(Item item, ItemShape shape);
    Item signedOffItem(const std::string &title, ItemShape shape);
    // An epic written for a plan item, with the given plan hash.
    Epic planEpic(const QUuid &planItemID, const std::string &title, std::optional<std::string> planHash = "hash");
    // A story the plan wrote, optionally placed in an epic.
    Item planStory(const QUuid &planItemID, const std::string &title, std::optional<QUuid> epicID = std::nullopt);
    // A signed-off epic whose build has started.
    Epic buildingEpic(const std::string &title);
    Phase addPhase(const QUuid &epicID, std::int64_t position);
    ProjectTest addTest(const std::string &name, TestStatus status = TestStatus::approved);
    Environment addEnvironment();
    // A question to the person from a conversation about the subject.
    Question askPerson(const QUuid &subjectID, const std::string &text = "Which colour?");
    // The open input about a record; fails the test when there is none.
    Input openInputAbout(const QUuid &aboutID);
};

} // namespace quorl::testing
