#include "core/files/file_access.h"
#include "core/files/folder_modes.h"
#include "core/quorl_error.h"
#include "core/text/blank_trimming.h"
#include "governance/governance_file_lock.h"
#include "governance/governance_file_parts.h"
#include "governance/governance_store.h"

#include <QRegularExpression>
#include <QString>

namespace quorl {

namespace fs = std::filesystem;

namespace {

// Glob lines end at any line break a pasted text may hold.
std::vector<std::string> governanceGlobLines(const std::string &text)
{
    std::vector<std::string> lines;
    const QStringList pieces = QString::fromStdString(text).split(
        QRegularExpression(QStringLiteral("\r\n|[\n\r\x0B\x0C\u0085\u2028\u2029]")), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        std::string glob = trimmedOfBlanks(piece.toStdString());
        if (!glob.empty())
            lines.push_back(std::move(glob));
    }
    return lines;
}

std::vector<std::string> governanceContentMatchLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> governanceCategoryList(const std::string &text)
{
    std::vector<std::string> categories;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        std::string category = trimmedOfBlanks(text.substr(start, end - start));
        if (!category.empty())
            categories.push_back(std::move(category));
        start = end + 1;
    }
    return categories;
}

void setOrRemoveText(YAMLValue &metadata, std::string_view key, const std::string &text)
{
    if (text.empty())
        metadata.remove(key);
    else
        metadata.set(key, YAMLValue::makeString(text));
}

void setOrRemoveList(YAMLValue &mapping, std::string_view key, const std::vector<std::string> &texts)
{
    if (texts.empty())
        mapping.remove(key);
    else
        mapping.set(key, YAMLValue::makeStringList(texts));
}

} // namespace

GovernanceItem GovernanceStore::save(const GovernanceDraft &draft, const std::optional<GovernanceItem> &replacing,
                                     const std::optional<std::string> &basedOn,
                                     const std::optional<std::string> &authorizedRegistryID) const
{
    const fs::path folder = directory();
    // A draft that keeps the stored name keeps it as it was, with the spaces
    // around it or bytes that are no UTF-8: only a name the person changed
    // is tidied, gives the file its name line or moves it.
    const bool renaming = !replacing || draft.name != replacing->name;
    const std::string name = renaming ? QString::fromStdString(draft.name).trimmed().toStdString() : replacing->name;
    if (name.empty())
        throw QuorlError(std::string("Give this ") + std::string(governanceKindSingular(m_kind)) + " a name.");

    fs::path target = folder / (slug(name) + ".md");
    if (replacing) {
        if (replacing->kind != m_kind || (replacing->isLinkedToRegistry() && authorizedRegistryID != replacing->registryID))
            throw QuorlError("Sign in as the author before editing this registry pattern, or make an independent "
                             "local copy.");
        if (!replacing->url.string().starts_with(folder.string() + "/"))
            throw QuorlError("This file no longer belongs to this library.");
        target = name == replacing->name ? replacing->url : replacing->url.parent_path() / (slug(name) + ".md");
    }
    validateLocation(target);

    YAMLValue metadata = replacing ? parts(replacing->source).metadata : YAMLValue::makeMapping();
    if (renaming)
        metadata.set("name", YAMLValue::makeString(name));
    setOrRemoveText(metadata, "description", draft.summary);
    setOrRemoveText(metadata, "match", draft.match);
    const YAMLValue *existingCriteria = metadata.find("matchCriteria");
    YAMLValue criteria =
        existingCriteria && existingCriteria->isNamedMapping() ? *existingCriteria : YAMLValue::makeMapping();
    setOrRemoveList(criteria, "globs", governanceGlobLines(draft.globs));
    setOrRemoveList(criteria, "contentMatch", governanceContentMatchLines(draft.contentMatch));
    if (criteria.members.empty())
        metadata.remove("matchCriteria");
    else
        metadata.set("matchCriteria", std::move(criteria));
    metadata.remove("globs");
    if (m_kind == GovernanceKind::patterns) {
        setOrRemoveList(metadata, "categories", governanceCategoryList(draft.categories));
        metadata.remove("tags");
    }

    const std::string body = governanceBodyTrimmed(draft.content);
    std::int64_t version = replacing ? replacing->version : 1;
    // Pattern versions belong to the registry; a principle counts its own
    // changes of wording.
    if (replacing && m_kind == GovernanceKind::principles && governanceBodyTrimmed(replacing->content) != body)
        ++version;
    metadata.set("version", YAMLValue::makeInteger(version));
    if (basedOn && !replacing && m_kind == GovernanceKind::patterns)
        metadata.set("basedOn", YAMLValue::makeString(*basedOn));

    const std::string text = "---\n" + emitYAML(metadata) + "---\n\n" + body + "\n";
    if (text.size() > fileSizeLimit)
        throw QuorlError("This document exceeds the 2 MB editing limit.");
    const QByteArray bytes = QByteArray::fromStdString(text);
    const GovernanceItem written = parse(bytes, target, m_kind, replacing ? replacing->folder : std::string());

    if (replacing && target == replacing->url) {
        GovernanceFileLock lock({target});
        validateLocation(target);
        verify(*replacing);
        writeFileAtomically(target, text, MissingFolders::refused);
    } else if (replacing) {
        GovernanceFileLock lock({replacing->url, target});
        validateLocation(target);
        verify(*replacing);
        writeNewFile(target, text, MissingFolders::refused);
        std::error_code removal;
        if (!fs::remove(replacing->url, removal) || removal) {
            std::error_code ignored;
            fs::remove(target, ignored);
            throw fs::filesystem_error("Cannot remove the old file", replacing->url,
                                       removal ? removal : std::make_error_code(std::errc::no_such_file_or_directory));
        }
    } else {
        GovernanceFileLock lock({target});
        validateLocation(target);
        // The library's own folders are made inside the project; a project
        // folder that went away is not made again around a lone file.
        if (!fs::is_directory(m_project))
            throw QuorlError("The project folder " + m_project.string() + " no longer exists, so the "
                             + std::string(governanceKindSingular(m_kind)) + " was not created.");
        // A file where the folder belongs is told in words of our own: the
        // file system library's words are written for its programmers.
        try {
            makeFoldersInside(fs::canonical(m_project), folder);
        } catch (const fs::filesystem_error &failure) {
            throw QuorlError("The " + std::string(governanceKindRawValue(m_kind)) + " folder " + folder.string()
                             + " could not be made: " + failure.code().message() + ".");
        }
        writeNewFile(target, text, MissingFolders::refused);
    }
    return written;
}

} // namespace quorl
