#include "pick_up_fixture.h"

#include "record/setup/finding.h"

namespace quorl::testing {
namespace {

class FindingOnceTest : public PickUpTest {
protected:
    // The cleanup findings, leaving out what the setup checks noted.
    std::vector<Finding> findings()
    {
        std::vector<Finding> found = runTask(store().list<Finding>());
        std::erase_if(found, [](const Finding &finding) { return finding.kind != FindingKind::cleanup; });
        return found;
    }
};

TEST_F(FindingOnceTest, AFindingIsNotedOnceWhateverBecameOfItsTwin)
{
    openEngine();
    struct Case {
        FindingStatus status;
        std::string what;
    };
    for (const Case &test : std::vector<Case>{{FindingStatus::open, "Open twin"},
                                              {FindingStatus::proposed, "Proposed twin"},
                                              {FindingStatus::done, "Done twin"},
                                              {FindingStatus::dismissed, "Dismissed twin"}}) {
        SCOPED_TRACE(test.what);
        Finding twin = findingRecord(test.what);
        twin.status = test.status;
        if (test.status == FindingStatus::done)
            twin.doneAt = clock.now();
        runTask(store().insert(std::move(twin)));
        const EngineRecord &record = engine().store();
        EXPECT_EQ(runTask(engine().recordFindingOnce(record, test.what, "Another reason.", "scripts/")), std::nullopt);
        const std::optional<Finding> elsewhere
            = runTask(engine().recordFindingOnce(record, test.what, "Why.", "docs/"));
        ASSERT_TRUE(elsewhere);
        EXPECT_EQ(elsewhere->status, FindingStatus::open);
        EXPECT_EQ(elsewhere->kind, FindingKind::cleanup);
        EXPECT_EQ(elsewhere->foundBy, std::nullopt);
    }
    EXPECT_EQ(findings().size(), 8u);
}

} // namespace
} // namespace quorl::testing
