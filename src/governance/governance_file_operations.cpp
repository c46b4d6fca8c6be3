#include "core/files/file_access.h"
#include "core/quorl_error.h"
#include "governance/governance_file_lock.h"
#include "governance/governance_file_parts.h"
#include "governance/governance_store.h"

#include <QFile>
#include <QString>

#include <string_view>

namespace quorl {

namespace fs = std::filesystem;

namespace {

// The Trash keeps the file's name with ".trashinfo" added, and "-0001" and
// on before it when a file of that name is there already; a file name holds
// at most 255 bytes. The platform's trash operation, finding no such name
// it can make, tries the next one for ever.
bool keepableInTheTrash(const fs::path &file)
{
    constexpr std::size_t longestName = 255;
    constexpr std::size_t added = std::string_view("-0001.trashinfo").size();
    return file.filename().string().size() + added <= longestName;
}

} // namespace

fs::path GovernanceStore::trash(const GovernanceItem &item) const
{
    QString inTrash;
    {
        GovernanceFileLock lock({item.url});
        verify(item);
        if (!keepableInTheTrash(item.url))
            throw QuorlError("The file could not be moved to the Trash: its name is too long for the Trash to keep. "
                             "Give it a shorter name first.");
        // The platform's trash takes the path as text: a name whose bytes
        // are not UTF-8 would name another file there.
        const QString path = QString::fromStdString(item.url.string());
        if (path.toStdString() != item.url.string())
            throw QuorlError(
                "The file could not be moved to the Trash: its name is not UTF-8 text. Give it another name first.");
        // The freedesktop Trash, which keeps the file's old place so it can
        // be put back.
        if (!QFile::moveToTrash(path, &inTrash))
            throw QuorlError("The file could not be moved to the Trash.");
    }
    if (inTrash.isEmpty())
        throw QuorlError("The file's Trash location was not returned.");
    return fs::path(inTrash.toStdString());
}

GovernanceItem GovernanceStore::rename(const GovernanceItem &item, const std::string &name,
                                       const std::optional<std::string> &authorizedRegistryID) const
{
    verify(item);
    if (item.kind == GovernanceKind::patterns && item.isLinkedToRegistry() &&
        authorizedRegistryID != item.registryID)
        throw QuorlError("Only the author can rename a linked pattern.");
    const std::string trimmed = QString::fromStdString(name).trimmed().toStdString();
    if (trimmed.empty())
        throw QuorlError("Enter a name.");
    const fs::path target = item.url.parent_path() / (slug(trimmed) + ".md");
    if (target == item.url) {
        GovernanceDraft draft(item);
        draft.name = trimmed;
        return save(draft, item, std::nullopt, authorizedRegistryID);
    }

    GovernanceFileParts split = parts(item.source);
    split.metadata.set("name", YAMLValue::makeString(trimmed));
    const std::string text = "---\n" + emitYAML(split.metadata) + "---\n\n" + split.body + "\n";
    // Re-emitting the frontmatter can make the file longer; one past the
    // limit would no longer be listed or opened.
    if (text.size() > fileSizeLimit)
        throw QuorlError("This document exceeds the 2 MB editing limit.");
    {
        GovernanceFileLock lock({item.url, target});
        verify(item);
        validateLocation(target);
        if (fs::exists(fs::symlink_status(target)))
            throw QuorlError("A file with that name already exists. Choose another name.");
        writeNewFile(target, text, MissingFolders::refused);
        std::error_code removal;
        if (!fs::remove(item.url, removal) || removal) {
            std::error_code ignored;
            fs::remove(target, ignored);
            throw fs::filesystem_error("Cannot remove the old file", item.url,
                                       removal ? removal : std::make_error_code(std::errc::no_such_file_or_directory));
        }
    }
    return parse(QByteArray::fromStdString(text), target, m_kind, item.folder);
}

} // namespace quorl
