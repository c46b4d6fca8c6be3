#pragma once

#include <QCoro/QCoroTask>

#include <filesystem>
#include <string>

namespace quorl {

class ConversationGitReads;

// One side of one changed file of the working tree: its index side
// (staged) or its working-tree side, with git's two-letter status code.
struct ProjectGitChange {
    std::string path;
    std::string code;
    bool staged = false;

    friend bool operator==(const ProjectGitChange &, const ProjectGitChange &) = default;

    // Differs between the two sides of one file.
    std::string id() const;
    // "Untracked", "Conflict", "Added", "Deleted", "Renamed", "Copied" or
    // "Modified", by the letter of this side.
    std::string label() const;
    // The text to show: a tracked file's diff of this side fenced as "diff"
    // (empty when there is none), or an untracked file's own text, read off
    // the main thread and only when it is a small UTF-8 file inside the
    // repository. Throws the diff's failures and the refusals' sentences.
    QCoro::Task<std::string> content(std::filesystem::path repository, const ConversationGitReads &git) const;
};

} // namespace quorl
