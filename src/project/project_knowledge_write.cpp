#include "core/files/file_access.h"
#include "core/quorl_error.h"
#include "project/knowledge_files.h"
#include "project/project_knowledge.h"

#include <system_error>

namespace quorl {
namespace {

namespace fs = std::filesystem;

bool resolvesInside(const fs::path &path, const fs::path &root)
{
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(path, error);
    return !error && resolved.string().starts_with(root.string() + "/");
}

// Where a CLAUDE.md that is not there yet is written. A link standing in
// its place, to a file still to be made or one that leads round in a loop,
// is the person's: written in its place, it would be gone without a word.
// The path resolution leaves a link to nothing as it is, so the links are
// followed here, as many as the system itself follows.
fs::path claudeTarget(const fs::path &claude, const fs::path &root)
{
    constexpr int followedLinks = 40;
    std::error_code error;
    std::error_code missing;
    fs::path place = claude;
    for (int link = 0; !error && fs::is_symlink(fs::symlink_status(place, missing)); ++link) {
        if (link == followedLinks)
            error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
        const fs::path to = error ? fs::path() : fs::read_symlink(place, error);
        place = to.is_absolute() ? to : place.parent_path() / to;
    }
    const fs::path resolved = error ? fs::path() : fs::weakly_canonical(place, error);
    if (error)
        throw QuorlError(
            "CLAUDE.md is a link that cannot be followed (" + error.message() + "); Quorl will not write through it.");
    return place == claude ? root / "CLAUDE.md" : resolved.lexically_normal();
}

} // namespace

ProjectKnowledge::Outcome ProjectKnowledge::write(const fs::path &project) const
{
    Outcome outcome;
    const fs::path root = fs::canonical(project).lexically_normal();

    const fs::path claude = project / "CLAUDE.md";
    std::error_code error;
    const bool claudeExists = fs::exists(claude, error);
    const fs::path target = claudeExists ? fs::canonical(claude).lexically_normal() : claudeTarget(claude, root);
    if (!target.string().starts_with(root.string() + "/"))
        throw QuorlError("CLAUDE.md points outside the project; Quorl will not write through it.");
    // Checked before anything is written, so a repository that commits
    // .claude as a link elsewhere gets nothing at all.
    containedPath(root, fs::path(".claude") / "skills");
    // A CLAUDE.md linked to a file still to be written may need its folder.
    makeKnowledgeFolder(root, target.parent_path());
    if (rewriteKnowledgeFile(target, [this](const std::string &current) { return merging(foundation, current); }))
        outcome.written.push_back(target);

    for (const auto &[name, text] : skills) {
        const fs::path file = containedPath(root, fs::path(".claude") / "skills" / name / "SKILL.md");
        if (!knowledgePlaceTaken(file)) {
            makeKnowledgeFolder(root, file.parent_path());
            writeFileAtomically(file, text, MissingFolders::refused);
            outcome.written.push_back(file);
            continue;
        }
        const std::string existing = readKnowledgeFile(file);
        if (existing == text)
            continue;
        if (!isQuorlSkill(existing)) {
            outcome.left.push_back(file);
            continue;
        }
        writeFileAtomically(file, text, MissingFolders::refused);
        outcome.written.push_back(file);
    }

    for (const std::string &name : retiredSkills()) {
        const fs::path folder = containedPath(root, fs::path(".claude") / "skills" / name);
        const fs::path file = folder / "SKILL.md";
        if (!fs::exists(file, error))
            continue;
        // Only a real folder inside the project goes, and remove_all never
        // follows the links inside it.
        const bool realFolder = fs::is_directory(fs::symlink_status(folder, error));
        if (!realFolder || !resolvesInside(file, root) || !isQuorlSkill(readKnowledgeFile(file))) {
            outcome.left.push_back(file);
            continue;
        }
        fs::remove_all(folder);
        outcome.removed.push_back(folder);
    }
    return outcome;
}

} // namespace quorl
