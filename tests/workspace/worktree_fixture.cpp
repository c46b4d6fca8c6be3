#include "worktree_fixture.h"

#include "record/vocabulary/text_trimming.h"
#include "workspace/workspace_git.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quorl::testing {

namespace fs = std::filesystem;

WorktreeFixture::WorktreeFixture(const std::string &branch)
    : root(fs::path(temporary.path().toStdString())), origin(root / "origin.git"), project(root / "shop")
{
    fs::create_directories(origin);
    git(origin, {"init", "-q", "--bare", "-b", branch});
    git(root, {"clone", "-q", origin.string(), project.string()});
    git(project, {"config", "user.name", "Quorl Test"});
    git(project, {"config", "user.email", "test@quorl.invalid"});
    git(project, {"checkout", "-q", "-B", branch});
    commit(project, "README.md", "shop\n");
    git(project, {"push", "-q", "origin", branch});
    git(project, {"remote", "set-head", "origin", "--auto"});
}

std::string WorktreeFixture::git(const fs::path &folder, const std::vector<std::string> &arguments)
{
    const WorkspaceGit::Result result = WorkspaceGit::run(folder, arguments, true, std::chrono::seconds(60));
    EXPECT_EQ(result.status, 0) << arguments.front() << " in " << folder;
    return trimmedOfWhitespaceAndLineBreaks(result.output);
}

void WorktreeFixture::write(const fs::path &file, const std::string &text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

void WorktreeFixture::commit(const fs::path &folder, const std::string &file, const std::string &text)
{
    write(folder / file, text);
    git(folder, {"add", "--", file});
    git(folder, {"commit", "-q", "-m", "Change " + file});
}

} // namespace quorl::testing
