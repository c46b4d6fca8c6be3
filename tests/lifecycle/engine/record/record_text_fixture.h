#pragma once

#include "lifecycle/engine/record/lifecycle_record_text.h"

#include "record_builders.h"

namespace quorl::testing {

// A small epic with two phases and a story in neither, every story with
// scopes, tests and subtasks enough to show each line of the plan text.
class RecordTextFixture : public RecordFixture {
protected:
    LifecycleRecordText text{store};

    QUuid epicID = fixedID("e1");
    QUuid firstPhaseID = fixedID("a1");
    QUuid secondPhaseID = fixedID("a2");
    QUuid signInID = fixedID("51");
    QUuid resetID = fixedID("52");
    QUuid looseID = fixedID("53");
    QUuid surfaceID = fixedID("5f");
    QUuid developerID = fixedID("c1");

    void addPlan();
    void completeStage(StoryStage stage, const QUuid &storyID);
};

} // namespace quorl::testing
