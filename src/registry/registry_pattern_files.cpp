#include "registry/registry_pattern_files.h"

#include "core/files/file_access.h"
#include "core/json/yaml_value.h"
#include "core/quorl_error.h"
#include "governance/governance_file_lock.h"
#include "governance/governance_file_parts.h"
#include "governance/governance_store.h"
#include "governance/governance_updates.h"
#include "registry/registry_pattern.h"

namespace quorl {

namespace fs = std::filesystem;

namespace {

// The copy's own field, else the same key of its content's frontmatter,
// else the key goes.
void takeRegistryText(YAMLValue &frontmatter, std::string_view key, const std::optional<std::string> &field,
                      const YAMLValue &copyFrontmatter)
{
    if (field)
        frontmatter.set(key, YAMLValue::makeString(*field));
    else if (const YAMLValue *own = copyFrontmatter.find(key))
        frontmatter.set(key, *own);
    else
        frontmatter.remove(key);
}

std::string registryFileText(const YAMLValue &frontmatter, const std::string &body)
{
    return "---\n" + emitYAML(frontmatter) + "---\n\n" + body + "\n";
}

} // namespace

GovernanceItem installRegistryPattern(const GovernanceStore &store, const RegistryPattern &pattern,
                                      const std::optional<GovernanceItem> &replacing, GovernanceUpdates *updates)
{
    if (store.kind() == GovernanceKind::principles)
        throw QuorlError("Principles do not use the registry.");
    pattern.validate(true);
    if (replacing && replacing->registryID != pattern.id)
        throw QuorlError("This local pattern is not linked to the selected registry pattern.");
    const GovernanceFileParts copy = GovernanceStore::parts(QByteArray::fromStdString(*pattern.content));
    YAMLValue frontmatter = replacing ? GovernanceStore::parts(replacing->source).metadata : YAMLValue::makeMapping();
    if (!replacing)
        if (const YAMLValue *criteria = copy.metadata.find("matchCriteria"))
            frontmatter.set("matchCriteria", *criteria);
    frontmatter.set("name", YAMLValue::makeString(pattern.name));
    takeRegistryText(frontmatter, "description", pattern.description, copy.metadata);
    takeRegistryText(frontmatter, "match", pattern.match, copy.metadata);
    if (pattern.categories)
        frontmatter.set("categories", YAMLValue::makeStringList(*pattern.categories));
    else if (const YAMLValue *own = copy.metadata.find("categories"))
        frontmatter.set("categories", *own);
    else if (const YAMLValue *tags = copy.metadata.find("tags"))
        frontmatter.set("categories", *tags);
    else
        frontmatter.remove("categories");
    frontmatter.set("visibility", YAMLValue::makeString(pattern.visibility));
    frontmatter.set("registryId", YAMLValue::makeString(pattern.id));
    frontmatter.set("version", YAMLValue::makeInteger(pattern.version));
    frontmatter.set("lastSyncedHash", YAMLValue::makeString(pattern.contentHash.value_or(RegistryPattern::hash(copy.body))));
    frontmatter.set("lastSyncedMetadataHash", YAMLValue::makeString(pattern.metadataHash()));
    return writeRegistryPattern(store, frontmatter, copy.body, replacing, pattern.name, updates);
}

GovernanceItem writeRegistryPattern(const GovernanceStore &store, const YAMLValue &frontmatter,
                                    const std::string &body, const std::optional<GovernanceItem> &replacing,
                                    const std::string &name, GovernanceUpdates *updates)
{
    if (store.kind() == GovernanceKind::principles)
        throw QuorlError("Only patterns can be synchronised.");
    const fs::path folder = store.directory();
    const fs::path target = replacing ? replacing->url : folder / (GovernanceStore::slug(name) + ".md");
    const std::string text = registryFileText(frontmatter, body);
    if (text.size() > GovernanceStore::fileSizeLimit)
        throw QuorlError("This pattern exceeds the 2 MB editing limit.");
    const QByteArray bytes = QByteArray::fromStdString(text);
    const GovernanceItem written = GovernanceStore::parse(bytes, target, GovernanceKind::patterns, std::string());
    {
        GovernanceFileLock lock({target});
        store.validateLocation(target);
        if (replacing) {
            store.verify(*replacing);
            writeFileAtomically(target, text);
        } else {
            for (const GovernanceItem &listed : store.list().items)
                if (listed.registryID && listed.registryID == written.registryID)
                    throw QuorlError("This pattern is already installed. Refresh the library.");
            fs::create_directories(folder);
            writeNewFile(target, text);
        }
    }
    if (updates)
        updates->record(written, replacing ? std::optional<fs::path>(replacing->url) : std::nullopt, store);
    return written;
}

QByteArray registryPublishContent(const GovernanceStore &store, const GovernanceItem &item,
                                  const std::string &visibility)
{
    if (store.kind() != GovernanceKind::patterns || (visibility != "public" && visibility != "private"))
        throw QuorlError("Invalid publish request.");
    YAMLValue frontmatter = YAMLValue::makeMapping();
    frontmatter.set("name", YAMLValue::makeString(item.name));
    frontmatter.set("version", YAMLValue::makeInteger(item.version));
    frontmatter.set("visibility", YAMLValue::makeString(visibility));
    frontmatter.set("description", YAMLValue::makeString(item.summary));
    frontmatter.set("match", YAMLValue::makeString(item.match));
    frontmatter.set("categories", YAMLValue::makeStringList(item.categories));
    return QByteArray::fromStdString(registryFileText(frontmatter, item.content));
}

GovernanceItem recordRegistryPublication(const GovernanceStore &store, const RegistryPattern &pattern,
                                         const GovernanceItem &item, const std::optional<std::string> &expectedHash,
                                         GovernanceUpdates *updates)
{
    pattern.validate(false);
    if (item.registryID && *item.registryID != pattern.id)
        throw QuorlError("Registry identity changed unexpectedly.");
    GovernanceFileParts split = GovernanceStore::parts(item.source);
    const std::string expected = expectedHash.value_or(RegistryPattern::hash(item.content));
    if (pattern.contentHash && *pattern.contentHash != expected)
        throw QuorlError("The published content differs from the local version. Reload the registry before "
                         "continuing.");
    split.metadata.set("registryId", YAMLValue::makeString(pattern.id));
    split.metadata.set("version", YAMLValue::makeInteger(pattern.version));
    split.metadata.set("lastSyncedHash", YAMLValue::makeString(pattern.contentHash.value_or(expected)));
    split.metadata.set("visibility", YAMLValue::makeString(pattern.visibility));
    split.metadata.set("lastSyncedMetadataHash", YAMLValue::makeString(pattern.metadataHash()));
    return writeRegistryPattern(store, split.metadata, split.body, item, item.name, updates);
}

} // namespace quorl
