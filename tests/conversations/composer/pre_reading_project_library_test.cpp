#include "conversations/composer/pre_reading.h"
#include "core/files/file_access.h"
#include "governance/governance_project_library.h"
#include "support/run_task.h"
#include "support/test_paths.h"

#include <QTemporaryDir>

#include <cstdlib>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// The program's own library and the real matcher script choose what an
// opening prompt reads: the pattern whose globs cover the work's paths. A
// folder stands for the files inside it, which a pattern naming some of
// them covers.
TEST(PreReadingProjectLibraryTest, ReadsThePatternsWhoseGlobsCoverThePathsFromTheProjectOnDisk)
{
    QTemporaryDir temporary;
    const fs::path project = fs::weakly_canonical(fs::path(temporary.path().toStdString())) / "shop";
    writeFileAtomically(project / ".quorl/patterns/forms.md",
                        "---\nname: Forms\nmatchCriteria:\n  globs:\n  - src/forms/**\n---\nLabel every field.\n");
    writeFileAtomically(project / ".quorl/patterns/billing.md",
                        "---\nname: Billing\nmatchCriteria:\n  globs:\n  - src/billing/**\n---\nWhole cents.\n");
    writeFileAtomically(project / "docs/small.md", "---\nname: Small steps\nglobs: ['**/*.ts']\n---\nOne thing.\n");
    writeFileAtomically(project / "docs/broken.md", "---\nname: [\n---\n");

    GovernanceMatcherSetup matcher;
    matcher.developmentResources = testing::testSourcePath("../resources");
    matcher.environment["PATH"] = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin";
    GovernanceProjectLibrary library(matcher);

    for (const char *touched : {"src/forms/name.ts", "src/forms/"}) {
        SCOPED_TRACE(touched);
        const std::vector<ConversationOpening::Reading> readings =
            testing::runTask(PreReading::readings(library, project, {touched}));
        ASSERT_EQ(readings.size(), 3u);
        EXPECT_EQ(readings[0].path, ".quorl/patterns/forms.md");
        EXPECT_NE(readings[0].text.find("Label every field."), std::string::npos);
        EXPECT_EQ(readings[1].path, "docs/small.md");
        EXPECT_EQ(readings[2].path, "docs/broken.md");
        EXPECT_TRUE(readings[2].unreadable.has_value());
    }
}

} // namespace
} // namespace quorl
