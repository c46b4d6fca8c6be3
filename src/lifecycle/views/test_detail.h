#pragma once

#include "core/time/date.h"
#include "lifecycle/models/lean_story.h"
#include "lifecycle/models/scope_choice.h"
#include "lifecycle/views/work/runs_pane.h"
#include "record/setup/project_test.h"
#include "widgets/text/lifecycle_fact.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <memory>
#include <vector>

namespace quorl {

class ProjectStore;

// One test as its popout shows it, read whole from the record by one load.
struct TestDetail {
    ProjectTest test;
    std::vector<LifecycleFact> facts;
    // Empty unless the test is approved.
    std::vector<LeanStory> selectedBy;
    // The gate runs running it now, then its runs of the last 30 days.
    std::vector<LifecycleRunLine> runs;
    // Its linked scopes, in the record's order.
    std::vector<QUuid> scopes;
    // Every live scope, by name in plain character order.
    std::vector<ScopeChoice> allScopes;

    // Fails with "This test is no longer in the record." when the test is
    // missing or deleted, and with the first failed read otherwise.
    static QCoro::Task<TestDetail> load(QUuid test, std::shared_ptr<ProjectStore> store, Date now);

    bool operator==(const TestDetail &) const = default;
};

} // namespace quorl
