#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <filesystem>
#include <string>
#include <vector>

namespace quorl {

enum class GovernanceKind { patterns, principles };

// One pattern or principle file of a project's library.
struct GovernanceItem {
    std::filesystem::path url;
    GovernanceKind kind;
    std::string name;
    // The file's bytes as read.
    QByteArray source;
    // The globs naming the files the item governs.
    std::vector<std::string> globs;
};

struct GovernanceListing {
    // A file the listing could not read or parse, with the reason in words.
    struct Unreadable {
        GovernanceKind kind;
        std::filesystem::path url;
        std::string why;
    };

    std::vector<GovernanceItem> items;
    std::vector<Unreadable> unreadable;
};

// The governance libraries and the coverage matcher of the projects, as the
// pre-reading of opening prompts and the story facts meet them.
class GovernanceLibrary {
public:
    virtual ~GovernanceLibrary() = default;

    // The library of one kind; a missing library folder lists nothing.
    // Throws QuorlError when the library cannot be listed.
    virtual QCoro::Task<GovernanceListing> list(std::filesystem::path project, GovernanceKind kind) = 0;
    // One flag per group of globs, in group order: whether the group covers
    // at least one of the project paths. Throws QuorlError on failure.
    virtual QCoro::Task<std::vector<bool>> covering(std::filesystem::path project, std::vector<std::string> paths,
                                                    std::vector<std::vector<std::string>> groups) = 0;
};

} // namespace quorl
