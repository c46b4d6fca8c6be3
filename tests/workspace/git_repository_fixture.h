#pragma once

#include "support/git_setup.h"
#include "workspace/workspace_git.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quorl::testing {

// A fresh repository on branch main in a temporary folder, with an
// identity of its own so the runner's commits need no global settings.
class GitRepositoryFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::filesystem::path repository = std::filesystem::path(dir.path().toStdString()) / "repository";

    void SetUp() override
    {
        std::filesystem::create_directories(repository);
        git({"init", "-q", "-b", "main"});
        git({"config", "user.name", "Quorl Test"});
        git({"config", "user.email", "test@quorl.invalid"});
    }

    void git(const std::vector<std::string> &arguments)
    {
        QStringList listed;
        for (const std::string &argument : arguments)
            listed << QString::fromStdString(argument);
        setUpGit(repository, listed);
    }
    void write(const std::string &path, const std::string &text) { writeTestFile(repository / path, text); }
    void commitAll(const std::string &message)
    {
        git({"add", "-A"});
        git({"commit", "-q", "-m", message});
    }
    std::string head() const
    {
        return WorkspaceGit::run(repository, {"rev-parse", "HEAD"}, false, std::chrono::seconds(60)).output.substr(0, 40);
    }
};

// The description of whatever the action throws; empty when it throws none.
inline std::string failureSentence(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        return error.what();
    }
    return {};
}

} // namespace quorl::testing
