#include "work_record_store_fixture.h"

#include "record/database/project_row.h"
#include "record/setup/surface.h"
#include "record/types/role_conversation.h"
#include "work_samples.h"

#include <functional>

namespace quorl::testing {
namespace {

using ParentRow = std::function<void(StoreSession &)>;

template<typename T>
ParentRow parent(T record, const QUuid &id)
{
    record.id = id;
    return [record](StoreSession &session) { session.insertRow(record); };
}

// The rows the samples refer to, written before each test.
std::vector<ParentRow> parents(Date now)
{
    Environment environment = sample::bareEnvironment();
    environment.index = 1;
    environment.mode = EnvironmentMode::worktree;
    return {
        parent(RoleConversation(ConversationRole::developer, std::nullopt, std::nullopt, Provider::claude,
                                std::nullopt, now),
               sample::conversationID()),
        parent(Surface("Browser", SurfaceKind::browser, "http://localhost:3000", 1, std::nullopt, std::nullopt,
                       false, std::nullopt, std::nullopt),
               sample::surfaceID()),
        parent(environment, sample::environmentID()),
        parent(sample::bareItem(), sample::itemID()),
        parent(sample::bareItem(), sample::otherItemID()),
        parent(sample::bareEpic(), sample::epicID()),
        parent(sample::bareEpic(), sample::otherEpicID()),
        parent(Phase(sample::epicID(), 0, "Groundwork", "The store opens."), sample::phaseID()),
        parent(sample::bareRelease(), sample::releaseID()),
        parent(Deployment("Parent server", 9, "true"), sample::deploymentID()),
    };
}

} // namespace

void WorkRecordStore::SetUp()
{
    onStore([this](StoreSession &session) {
        for (const ParentRow &parent : parents(clock.now()))
            parent(session);
    });
}

} // namespace quorl::testing
