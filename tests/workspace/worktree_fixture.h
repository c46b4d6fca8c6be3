#pragma once

#include "support/run_task.h"

#include <QTemporaryDir>

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace quorl::testing {

// The sentence a refused operation threw; "(no refusal)" when it went
// through.
template<typename T>
std::string refusal(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const std::exception &error) {
        return error.what();
    }
    return "(no refusal)";
}


// A project cloned from a bare "origin" in a temporary folder, with one
// commit on `branch`; git runs with a fixed identity.
class WorktreeFixture {
public:
    explicit WorktreeFixture(const std::string &branch = "main");

    QTemporaryDir temporary;
    std::filesystem::path root;
    std::filesystem::path origin;
    std::filesystem::path project;

    // Runs git in `folder` and returns its trimmed output; fails the test
    // on a non-zero status.
    static std::string git(const std::filesystem::path &folder, const std::vector<std::string> &arguments);
    static void write(const std::filesystem::path &file, const std::string &text);
    // Writes the file and commits it on the folder's current branch.
    static void commit(const std::filesystem::path &folder, const std::string &file, const std::string &text);
};

} // namespace quorl::testing
