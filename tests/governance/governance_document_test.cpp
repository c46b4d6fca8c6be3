#include "core/files/file_access.h"
#include "governance/governance_document.h"
#include "support/manual_clock.h"
#include "support/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class GovernanceDocumentTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    fs::path project = fs::weakly_canonical(fs::path(temporary.path().toStdString())) / "shop";
    fs::path file = project / "docs/small.md";
    testing::ManualClock clock;
    std::set<QUuid> dirty;
    int saves = 0;
    std::unique_ptr<GovernanceDocument> document;

    GovernanceDocumentTest()
    {
        writeFileAtomically(file, "---\nname: Small steps\n---\nOne\ntwo\n");
        document = std::make_unique<GovernanceDocument>(
            project, GovernanceStore(project, GovernanceKind::principles).list().items.at(0), clock, dirty,
            [](const GovernanceItem &) { return true; }, [this](const GovernanceStore &) { ++saves; });
    }

    void type(const std::string &content)
    {
        GovernanceDraft draft = document->draft();
        draft.content = content;
        document->setDraft(draft);
        document->edited();
    }
};

TEST_F(GovernanceDocumentTest, TenEditsGiveOneWriteAfterTheLast)
{
    for (int edit = 0; edit < 10; ++edit) {
        type("One\ntwo " + std::to_string(edit));
        clock.advance(100ms);
    }
    EXPECT_TRUE(dirty.contains(document->session()));
    EXPECT_EQ(saves, 0);
    clock.advance(699ms);
    EXPECT_EQ(saves, 0);
    clock.advance(1ms);
    EXPECT_EQ(saves, 1);
    EXPECT_NE(readWholeFile(file).find("two 9"), std::string::npos);
    EXPECT_FALSE(dirty.contains(document->session()));
    EXPECT_EQ(document->item().version, 2);
}

TEST_F(GovernanceDocumentTest, ARevertToTheCleanTextWritesNothing)
{
    type("changed");
    clock.advance(300ms);
    type("One\ntwo");
    EXPECT_FALSE(dirty.contains(document->session()));
    clock.advance(2s);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(readWholeFile(file), "---\nname: Small steps\n---\nOne\ntwo\n");
}

TEST_F(GovernanceDocumentTest, AnOutsideChangeUnderUnsavedEditsIsAConflictThatNeverOverwritesTheFile)
{
    type("mine");
    writeFileAtomically(file, "---\nname: Small steps\n---\ntheirs\n");
    quorl::testing::runTask(document->reload(false));
    EXPECT_EQ(document->error(), "This file changed on disk while your edits were unsaved.");
    EXPECT_EQ(document->draft().content, "mine");
    clock.advance(1s);
    EXPECT_EQ(document->error(), "This file changed on disk. Reload and review it before continuing.");
    EXPECT_EQ(readWholeFile(file), "---\nname: Small steps\n---\ntheirs\n");
    quorl::testing::runTask(document->reload(true));
    EXPECT_EQ(document->draft().content, "theirs");
    EXPECT_FALSE(document->error());
}

TEST_F(GovernanceDocumentTest, AReloadListsTheLibraryOffTheMainThread)
{
    writeFileAtomically(file, "---\nname: Small steps\n---\ntheirs\n");
    auto reloading = document->reload(true);
    // The call came back before the library was read.
    EXPECT_EQ(document->draft().content, "One\ntwo");
    quorl::testing::runTask(std::move(reloading));
    EXPECT_EQ(document->draft().content, "theirs");
}

TEST_F(GovernanceDocumentTest, AnAgentsWriteDuringTheLockIsAdoptedWithItsDiff)
{
    quorl::testing::runTask(document->lock(true));
    writeFileAtomically(file, "---\nname: Small steps\n---\nOne\nthree\n");
    quorl::testing::runTask(document->lock(false));
    EXPECT_EQ(document->draft().content, "One\nthree");
    EXPECT_EQ(document->changes(), " One\n-two\n+three");
}

TEST_F(GovernanceDocumentTest, AFailedSaveAtTheLockKeepsTheEditsWhenTheAgentWrites)
{
    type("mine");
    // Another program changed the file, so the lock-time save fails.
    writeFileAtomically(file, "---\nname: Small steps\n---\nOne\ntwo\n\n");
    quorl::testing::runTask(document->lock(true));
    ASSERT_TRUE(document->isDirty());
    writeFileAtomically(file, "---\nname: Small steps\n---\nagent\n");
    quorl::testing::runTask(document->lock(false));
    EXPECT_EQ(document->draft().content, "mine");
    EXPECT_EQ(document->error(), "This file changed on disk while your edits were unsaved.");
    EXPECT_TRUE(dirty.contains(document->session()));
}

TEST(GovernanceLineDiffTest, MarksEveryLineOfTheWholeFile)
{
    EXPECT_EQ(GovernanceDocument::diff("a\nb\nc", "a\nx\nc"), " a\n-b\n+x\n c");
    EXPECT_EQ(GovernanceDocument::diff("a\nb", "a\nb"), " a\n b");
    EXPECT_EQ(GovernanceDocument::diff("a", "a\n"), " a\n+");
    EXPECT_EQ(GovernanceDocument::diff("", "x\ny"), "-\n+x\n+y");
    EXPECT_EQ(GovernanceDocument::diff("a\nb", "b\nc"), "-a\n b\n+c");
    EXPECT_EQ(GovernanceDocument::diff("a\nb\nc", "a\nc\nd\ne"), " a\n-b\n c\n+d\n+e");
}

} // namespace
} // namespace quorl
