#pragma once

#include "core/conversations/conversation_role.h"
#include "core/text/marked_spans.h"
#include "project/agent_credential_source.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

// What agents learn of how a project is run, from files inside it: the
// managed foundation block of CLAUDE.md and one skill file per role under
// .claude/skills. Only the text between the foundation markers and skills
// whose frontmatter names them "quorl-…" are the application's; the rest
// of those files is the person's and is never touched.
struct ProjectKnowledge {
    struct Outcome {
        std::vector<std::filesystem::path> written;
        std::vector<std::filesystem::path> left;
        std::vector<std::filesystem::path> removed;

        bool operator==(const Outcome &) const = default;
    };

    struct Frontmatter {
        std::optional<std::string> header;
        std::string body;

        bool operator==(const Frontmatter &) const = default;
    };

    static constexpr std::string_view projectMarker = "<!-- quorl:project -->";
    static constexpr std::string_view opening = R"(<!--\s*quorl:foundation(?:\s+v\d+)?\s*-->)";
    static constexpr std::string_view closing = R"(<!--\s*/quorl:foundation\s*-->)";
    // The foundation blocks of a text: each opening marker up to the first
    // closing marker after it.
    static std::vector<MarkedSpan> foundationBlocks(const QString &text);
    // Skills the application no longer ships; their folders go when they
    // still hold the application's skill.
    static const std::vector<std::string> &retiredSkills();

    std::string foundation;
    std::map<std::string, std::string> skills;

    bool operator==(const ProjectKnowledge &) const = default;

    // The packaged resources folder beside the program, else the source
    // tree's.
    static std::filesystem::path resources();
    static std::string resource(const std::string &name, const std::string &subdirectory);
    static Frontmatter frontmatter(std::string_view text);
    // The role's instructions without frontmatter, trimmed; none for a role
    // without a skill.
    static std::optional<std::string> skillBody(ConversationRole role);
    static bool isQuorlSkill(std::string_view text);
    static std::string projectSections(const std::optional<std::string> &readme,
                                       const std::vector<std::string> &conventions,
                                       const std::optional<std::vector<AgentCredentialSource>> &credentials);
    static ProjectKnowledge bundled(const std::optional<std::string> &readme,
                                    const std::optional<std::vector<std::string>> &conventions,
                                    const std::optional<std::vector<AgentCredentialSource>> &credentials);
    static std::string merging(std::string_view foundationBlock, std::string_view claudeText);
    // Brings CLAUDE.md and the skills of the folder up to date. Every place
    // written or deleted must resolve inside the folder: a cloned
    // repository may commit links that lead anywhere.
    Outcome write(const std::filesystem::path &project) const;
};

} // namespace quorl
