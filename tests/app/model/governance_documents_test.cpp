#include "app/model/app_shared.h"
#include "app/model/governance_documents.h"
#include "app_model_fixture.h"
#include "core/files/file_access.h"
#include "governance/governance_updates.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

// A document window's buffer enters the set the guards consult while its
// edits are unsaved and leaves it with the autosave, which also brings the
// README's principles table in step through the process's one record.
TEST(GovernanceDocumentsTest, AnEditedPrincipleIsGuardedUntilItsAutosaveWhichRewritesTheReadmeTable)
{
    AppModelFixture fixture;
    fixture.governanceUpdates = std::make_shared<GovernanceUpdates>(fixture.hub);
    const std::unique_ptr<AppModel> model = fixture.makeRoot(false, false);
    const fs::path project = fs::weakly_canonical(fixture.home / "shop");
    writeFileAtomically(project / "docs/money.md", "---\nname: Money\ndescription: Whole cents.\n---\nNo floats.\n");
    writeFileAtomically(project / "README.md", "# Shop\n");
    const GovernanceListing listing = GovernanceStore(project, GovernanceKind::principles).list();
    ASSERT_EQ(listing.items.size(), 1u);

    const std::unique_ptr<GovernanceDocument> document =
        openGovernanceDocument(*model, project, listing.items[0], {});
    GovernanceDraft draft = document->draft();
    draft.summary = "Every amount in whole cents.";
    document->setDraft(draft);
    document->edited();
    EXPECT_EQ(model->shared().dirtyGovernanceEditors, std::set<QUuid>{document->session()});

    fixture.clock.advance(GovernanceDocument::delay);
    EXPECT_TRUE(model->shared().dirtyGovernanceEditors.empty());
    EXPECT_NE(readWholeFile(project / "docs/money.md").find("description: Every amount in whole cents."),
              std::string::npos);
    EXPECT_NE(readWholeFile(project / "README.md").find("| Every amount in whole cents. |"), std::string::npos);
    EXPECT_TRUE(fixture.governanceUpdates->readmeFailures().empty());

    // A README the table cannot be written into leaves the save standing
    // and its sentence with the record, for the notice.
    writeFileAtomically(project / "README.md", std::string("# Shop \xff\n"));
    draft.content = "No floats, ever.";
    document->setDraft(draft);
    document->edited();
    fixture.clock.advance(GovernanceDocument::delay);
    EXPECT_TRUE(model->shared().dirtyGovernanceEditors.empty());
    EXPECT_NE(readWholeFile(project / "docs/money.md").find("No floats, ever."), std::string::npos);
    EXPECT_EQ(fixture.governanceUpdates->readmeFailures().count(project), 1u);
}

} // namespace
} // namespace quorl::testing
