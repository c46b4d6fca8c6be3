#include "app/model/app_model.h"
#include "end_to_end/lifecycle_fixture.h"
#include "shell/start/application_wiring.h"
#include "support/run_task.h"

#include <QStringList>

namespace fs = std::filesystem;

namespace quorl::testing {
namespace {

// Opening a git repository in the running application writes the agents'
// knowledge into it, the manual kept out of git by its ignore file; a
// commands folder that leads outside is refused and said on the session.
TEST_F(LifecycleEndToEndTest, OpeningAProjectWritesTheAgentsKnowledgeAndSaysWhatItRefused)
{
    runTask(session->refreshProjectSetup());
    const fs::path folder = project();
    EXPECT_TRUE(fs::exists(folder / "CLAUDE.md"));
    EXPECT_TRUE(fs::exists(folder / ".claude" / "skills" / "quorl-planner" / "SKILL.md"));
    EXPECT_TRUE(fs::exists(folder / ".claude" / "commands" / "review-story.md"));
    EXPECT_TRUE(fs::exists(folder / ".quorl" / "MANUAL.md"));
    const std::string status = git(folder, {QStringLiteral("status"), QStringLiteral("--porcelain"),
                                            QStringLiteral("--untracked-files=all")});
    EXPECT_EQ(status.find("MANUAL.md"), std::string::npos) << status;
    EXPECT_NE(status.find(".quorl/.gitignore"), std::string::npos) << status;

    const fs::path outside = home() / "elsewhere";
    fs::create_directories(outside);
    fs::remove_all(folder / ".claude" / "commands");
    fs::create_directory_symlink(outside, folder / ".claude" / "commands");
    runTask(session->refreshProjectSetup());
    EXPECT_EQ(session->issue(), "Quorl could not write its agent knowledge into this project: .claude/commands "
                                "points outside the project; Quorl will not write through it.");
    EXPECT_TRUE(fs::is_empty(outside));
}

} // namespace
} // namespace quorl::testing
