#include "project/project_knowledge.h"

#include "core/files/file_access.h"
#include "core/files/resource_folders.h"
#include "core/quorl_error.h"
#include "core/text/text_lines.h"
#include "core/text/utf8_text.h"
#include "project/knowledge_files.h"
#include "project/project_credentials.h"
#include "project/workspace_conventions.h"
#include "record/vocabulary/text_trimming.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QString>

#include <system_error>

namespace quorl {
namespace {

namespace fs = std::filesystem;

QRegularExpression expression(std::string_view pattern)
{
    return QRegularExpression(QString::fromUtf8(pattern.data(), static_cast<qsizetype>(pattern.size())));
}

qsizetype matches(const QRegularExpression &pattern, const QString &text)
{
    qsizetype count = 0;
    for (auto found = pattern.globalMatch(text); found.hasNext(); found.next())
        ++count;
    return count;
}

bool isBlankChar(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view trimmedOfBlanks(std::string_view text)
{
    while (!text.empty() && isBlankChar(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlankChar(text.back()))
        text.remove_suffix(1);
    return text;
}


std::string joinedLinesOf(const std::vector<std::string_view> &parts, std::size_t from, std::size_t to)
{
    std::string text;
    for (std::size_t index = from; index < to; ++index) {
        if (index > from)
            text += '\n';
        text += parts[index];
    }
    return text;
}

} // namespace

const std::vector<std::string> &ProjectKnowledge::retiredSkills()
{
    static const std::vector<std::string> names{"quorl-spike", "quorl-reviewer", "quorl-triage"};
    return names;
}

fs::path ProjectKnowledge::resources()
{
    std::error_code error;
    std::optional<fs::path> installed;
    if (QCoreApplication::instance()) {
        installed = ResourceFolders::installed(QCoreApplication::applicationDirPath().toStdString());
        if (fs::is_directory(*installed / "Agents", error))
            return *installed;
    }
    // A package build looks nowhere else: a missing file is missing there.
    if (const std::optional<fs::path> checkout = ResourceFolders::checkout())
        return *checkout;
    return installed.value_or(fs::path());
}

std::string ProjectKnowledge::resource(const std::string &name, const std::string &subdirectory)
{
    const fs::path folder = resources();
    std::error_code error;
    fs::path file = folder / subdirectory / (name + ".md");
    if (!fs::is_regular_file(file, error))
        file = folder / (name + ".md");
    if (!fs::is_regular_file(file, error))
        throw QuorlError("Quorl's bundled " + name + ".md is missing.");
    return readKnowledgeFile(file);
}

ProjectKnowledge::Frontmatter ProjectKnowledge::frontmatter(std::string_view text)
{
    const std::vector<std::string_view> parts = linesAtLineFeeds(text);
    if (trimmedOfWhitespaceAndLineBreaks(parts.front()) != "---")
        return {std::nullopt, std::string(text)};
    for (std::size_t index = 1; index < parts.size(); ++index)
        if (trimmedOfWhitespaceAndLineBreaks(parts[index]) == "---")
            return {joinedLinesOf(parts, 1, index), joinedLinesOf(parts, index + 1, parts.size())};
    return {std::nullopt, std::string(text)};
}

std::optional<std::string> ProjectKnowledge::skillBody(ConversationRole role)
{
    const std::optional<std::string> name = skill(role);
    if (!name)
        return std::nullopt;
    return trimmedOfWhitespaceAndLineBreaks(frontmatter(resource(*name, "Agents/Skills")).body);
}

bool ProjectKnowledge::isQuorlSkill(std::string_view text)
{
    const std::optional<std::string> header = frontmatter(text).header;
    if (!header)
        return false;
    for (std::string_view line : linesAtLineFeeds(*header)) {
        line = trimmedOfBlanks(line);
        if (line.empty() || !line.starts_with("name:"))
            continue;
        std::string_view value = trimmedOfBlanks(line.substr(5));
        while (!value.empty() && (value.front() == '"' || value.front() == '\''))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == '"' || value.back() == '\''))
            value.remove_suffix(1);
        if (value.starts_with("quorl-"))
            return true;
    }
    return false;
}

std::string ProjectKnowledge::projectSections(const std::optional<std::string> &readme,
                                              const std::vector<std::string> &conventions,
                                              const std::optional<std::vector<AgentCredentialSource>> &credentials)
{
    std::vector<std::string> sections;
    if (readme)
        sections.emplace_back("### The project\n\nWhat this project is and what sets it apart are in README.md; read it "
                              "first.");
    if (!conventions.empty()) {
        std::string section = "### Conventions\n\nThis project builds by these. Follow them in every change.\n\n";
        const auto &directives = WorkspaceConventions::directives();
        for (std::size_t index = 0; index < conventions.size(); ++index) {
            if (index > 0)
                section += '\n';
            section += "- **" + WorkspaceConventions::label(conventions[index]) + "**";
            if (const auto found = directives.find(conventions[index]); found != directives.end())
                section += ": " + found->second;
        }
        sections.push_back(std::move(section));
    }
    sections.push_back(ProjectCredentials::foundationSection(credentials));
    std::string text;
    for (const std::string &section : sections) {
        if (!text.empty())
            text += "\n\n";
        text += section;
    }
    return text;
}

ProjectKnowledge ProjectKnowledge::bundled(const std::optional<std::string> &readme,
                                           const std::optional<std::vector<std::string>> &conventions,
                                           const std::optional<std::vector<AgentCredentialSource>> &credentials)
{
    const std::string trimmed = trimmedOfWhitespaceAndLineBreaks(resource("Foundation", "Agents"));
    const QString text = QString::fromStdString(trimmed);
    const std::vector<MarkedSpan> whole = foundationBlocks(text);
    if (whole.empty() || whole.front().start != 0 || whole.front().length != text.size())
        throw QuorlError("The bundled foundation is not one managed quorl:foundation block.");
    const std::size_t marker = trimmed.find(projectMarker);
    if (marker == std::string::npos || trimmed.find(projectMarker, marker + 1) != std::string::npos)
        throw QuorlError("The bundled foundation has no single place for the project's README pointer and conventions.");

    ProjectKnowledge knowledge;
    knowledge.foundation = trimmed.substr(0, marker)
                           + projectSections(readme, conventions.value_or(std::vector<std::string>{}), credentials)
                           + trimmed.substr(marker + projectMarker.size());
    for (const ConversationRole role : allConversationRoles()) {
        const std::optional<std::string> name = skill(role);
        if (!name)
            continue;
        std::string skillText = resource(*name, "Agents/Skills");
        if (!isQuorlSkill(skillText))
            throw QuorlError("The bundled skill " + *name + " is not named as a Quorl skill.");
        knowledge.skills.emplace(*name, std::move(skillText));
    }
    return knowledge;
}

std::vector<MarkedSpan> ProjectKnowledge::foundationBlocks(const QString &text)
{
    static const QRegularExpression openings = expression(opening);
    static const QRegularExpression closings = expression(closing);
    return markedSpans(text, openings, closings);
}

std::string ProjectKnowledge::merging(std::string_view foundationBlock, std::string_view claudeText)
{
    const QString existing = QString::fromUtf8(claudeText.data(), static_cast<qsizetype>(claudeText.size()));
    const std::vector<MarkedSpan> blocks = foundationBlocks(existing);
    const auto complete = qsizetype(blocks.size());
    const qsizetype openings = matches(expression(opening), existing);
    const qsizetype closings = matches(expression(closing), existing);
    if (openings != complete || closings != openings)
        throw QuorlError("CLAUDE.md has an unmatched quorl:foundation marker. Fix or remove it so Quorl can update its "
                         "section.");
    if (complete > 1)
        throw QuorlError("CLAUDE.md has more than one quorl:foundation section. Remove all but one.");
    const std::string replacement(foundationBlock);
    if (complete == 1) {
        // Cut by UTF-8 offsets, so the person's text around the block stays
        // byte for byte.
        const MarkedSpan &found = blocks.front();
        const std::size_t start = existing.left(found.start).toUtf8().size();
        const std::size_t length = existing.mid(found.start, found.length).toUtf8().size();
        std::string merged(claudeText);
        merged.replace(start, length, replacement);
        return merged;
    }
    if (claudeText.empty())
        return replacement + "\n";
    std::string separator = "\n\n";
    if (claudeText.ends_with("\n\n"))
        separator.clear();
    else if (claudeText.ends_with("\n"))
        separator = "\n";
    return std::string(claudeText) + separator + replacement + "\n";
}

} // namespace quorl
