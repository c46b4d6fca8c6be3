#include "core/files/file_access.h"
#include "core/text/text_lines.h"
#include "project/knowledge_files.h"
#include "project/quorl_manual.h"

#include <QString>

#include <algorithm>
#include <system_error>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// The ignore file's entries: its lines at every line break, trimmed, empty
// ones dropped.
std::vector<std::string> gitignoreLines(const std::string &text)
{
    std::vector<std::string> lines;
    for (const QString &line : linesAtLineBreaks(QString::fromStdString(text)))
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty())
            lines.push_back(trimmed.toStdString());
    return lines;
}

} // namespace

QuorlManual::Outcome QuorlManual::sync(const fs::path &project, const std::string &patternsDir,
                                       const std::string &principlesDir)
{
    const fs::path root = fs::canonical(project).lexically_normal();
    const fs::path file = containedPath(root, fs::path(".quorl") / "MANUAL.md");
    const std::string wanted = render(patternsDir, principlesDir) + "\n";
    Outcome outcome;
    if (!knowledgePlaceTaken(file)) {
        makeKnowledgeFolder(root, file.parent_path());
        writeFileAtomically(file, wanted, MissingFolders::refused);
        outcome.written = true;
        return outcome;
    }
    const std::string current = readKnowledgeFile(file);
    if (!current.starts_with(mark)) {
        outcome.skipped = true;
        return outcome;
    }
    if (current != wanted) {
        writeFileAtomically(file, wanted, MissingFolders::refused);
        outcome.written = true;
    }
    return outcome;
}

const std::vector<std::string> &QuorlGitignore::entries()
{
    static const std::vector<std::string> list{"MANUAL.md", "state/", "*.lock"};
    return list;
}

std::vector<std::string> QuorlGitignore::ensure(const fs::path &project, const std::vector<std::string> &entries)
{
    const fs::path root = fs::canonical(project).lexically_normal();
    const fs::path file = containedPath(root, fs::path(".quorl") / ".gitignore");
    std::string text;
    if (knowledgePlaceTaken(file))
        text = readKnowledgeFile(file);
    else
        makeKnowledgeFolder(root, file.parent_path());
    const std::vector<std::string> present = gitignoreLines(text);
    std::vector<std::string> missing;
    for (const std::string &entry : entries)
        if (std::find(present.begin(), present.end(), entry) == present.end())
            missing.push_back(entry);
    if (missing.empty())
        return missing;
    if (!text.empty() && !text.ends_with('\n'))
        text += '\n';
    for (const std::string &entry : missing)
        text += entry + "\n";
    writeFileAtomically(file, text, MissingFolders::refused);
    return missing;
}

} // namespace quorl
