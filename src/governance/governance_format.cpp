#include "core/quorl_error.h"
#include "core/text/utf8_text.h"
#include "governance/governance_file_parts.h"
#include "governance/governance_store.h"

#include <QString>

#include <limits>

namespace quorl {

namespace {

bool isGovernanceBodyTrimCharacter(char32_t character)
{
    return (character >= 0x09 && character <= 0x0D) || character == 0x20 || character == 0xA0 ||
           character == 0x1680 || (character >= 0x2000 && character <= 0x200A) || character == 0x2028 ||
           character == 0x2029 || character == 0x202F || character == 0x205F || character == 0x3000 ||
           character == 0xFEFF;
}

std::string trimmedOfWhiteSpaceAndLineBreaks(const std::string &text)
{
    return QString::fromStdString(text).trimmed().toStdString();
}

std::vector<std::string> splitAtLineFeeds(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string joinedWithLineFeeds(const std::vector<std::string> &lines, std::size_t begin, std::size_t end)
{
    std::string joined;
    for (std::size_t index = begin; index < end; ++index) {
        if (index > begin)
            joined += '\n';
        joined += lines[index];
    }
    return joined;
}

bool isFrontmatterDelimiter(const std::string &line)
{
    return trimmedOfWhiteSpaceAndLineBreaks(line) == "---";
}

void requireText(const YAMLValue &metadata, std::string_view key)
{
    const YAMLValue *value = metadata.find(key);
    if (value && !value->isString())
        throw QuorlError(std::string(key) + " must be text.");
}

void requireStringList(const YAMLValue &container, std::string_view key, const std::string &sentence)
{
    const YAMLValue *value = container.find(key);
    if (value && !value->isStringList())
        throw QuorlError(sentence);
}

std::vector<std::string> stringItems(const YAMLValue *list)
{
    std::vector<std::string> texts;
    if (list && list->isStringList()) {
        for (const YAMLValue &item : list->items)
            texts.push_back(item.text);
    }
    return texts;
}

std::optional<std::string> optionalText(const YAMLValue &metadata, std::string_view key)
{
    const YAMLValue *value = metadata.find(key);
    if (!value)
        return std::nullopt;
    return value->text;
}

std::string joined(const std::vector<std::string> &texts, std::string_view separator)
{
    std::string result;
    for (std::size_t index = 0; index < texts.size(); ++index) {
        if (index > 0)
            result += separator;
        result += texts[index];
    }
    return result;
}

} // namespace

std::string governanceBodyTrimmed(const std::string &text)
{
    const std::u32string characters = QString::fromStdString(text).toStdU32String();
    std::size_t begin = 0;
    std::size_t end = characters.size();
    while (begin < end && isGovernanceBodyTrimCharacter(characters[begin]))
        ++begin;
    while (end > begin && isGovernanceBodyTrimCharacter(characters[end - 1]))
        --end;
    return QString::fromStdU32String(characters.substr(begin, end - begin)).toStdString();
}

GovernanceFileParts GovernanceStore::parts(const QByteArray &data)
{
    const std::string_view bytes(data.constData(), static_cast<std::size_t>(data.size()));
    if (bytes.size() > fileSizeLimit || !isValidUTF8(bytes))
        throw QuorlError("Expected a UTF-8 Markdown file smaller than 2 MB.");
    std::string text(bytes);
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);

    const std::vector<std::string> lines = splitAtLineFeeds(text);
    GovernanceFileParts parts;
    if (!isFrontmatterDelimiter(lines.front())) {
        parts.body = governanceBodyTrimmed(text);
        return parts;
    }
    std::size_t closing = 1;
    while (closing < lines.size() && !isFrontmatterDelimiter(lines[closing]))
        ++closing;
    if (closing == lines.size())
        throw QuorlError("YAML frontmatter is missing its closing --- line.");

    YAMLValue loaded;
    try {
        loaded = loadYAML(joinedWithLineFeeds(lines, 1, closing));
    } catch (const YAMLLoadError &error) {
        throw QuorlError(explain(error));
    }
    if (loaded.kind != YAMLValue::Kind::null) {
        if (!loaded.isNamedMapping())
            throw QuorlError("Frontmatter must contain named fields.");
        parts.metadata = std::move(loaded);
    }
    parts.body = governanceBodyTrimmed(joinedWithLineFeeds(lines, closing + 1, lines.size()));
    return parts;
}

std::string GovernanceStore::explain(const YAMLLoadError &error)
{
    std::string position;
    if (error.stage == YAMLLoadError::Stage::scanner || error.stage == YAMLLoadError::Stage::parser ||
        error.stage == YAMLLoadError::Stage::composer) {
        // libyaml counts from 0 within the frontmatter; the person counts
        // from 1 within the file, whose first line is the opening "---".
        position = " at line " + std::to_string(error.line + 2) + ", column " + std::to_string(error.column + 1);
    }
    std::string sentence = "The front matter is not valid YAML" + position + ": " + error.problem + ".";
    if (error.problem.find("mapping values are not allowed") != std::string::npos)
        sentence += " A value with a colon in it must be in quotes.";
    return sentence;
}

GovernanceItem GovernanceStore::parse(const QByteArray &data, const std::filesystem::path &url, GovernanceKind kind,
                                      const std::string &folder)
{
    const GovernanceFileParts split = parts(data);
    const YAMLValue &metadata = split.metadata;

    for (std::string_view key :
         {"name", "description", "match", "registryId", "lastSyncedHash", "lastSyncedMetadataHash", "visibility"})
        requireText(metadata, key);
    for (std::string_view key : {"categories", "tags", "globs"})
        requireStringList(metadata, key, std::string(key) + " must be a list of strings.");
    const YAMLValue *criteria = metadata.find("matchCriteria");
    if (criteria) {
        if (!criteria->isNamedMapping())
            throw QuorlError("Match criteria must contain named fields.");
        requireStringList(*criteria, "globs", "Match globs must be a list of strings.");
        requireStringList(*criteria, "contentMatch", "Match contentMatch must be a list of strings.");
    }
    const YAMLValue *version = metadata.find("version");
    if (version && (version->kind != YAMLValue::Kind::integer || version->integer < 1 ||
                    version->integer == std::numeric_limits<std::int64_t>::max()))
        throw QuorlError("Version must be a positive integer.");

    GovernanceItem item;
    item.url = url;
    item.kind = kind;
    item.source = data;
    const YAMLValue *name = metadata.find("name");
    item.name = name && !name->text.empty() ? name->text : url.stem().string();
    item.summary = optionalText(metadata, "description").value_or("");
    item.content = split.body;
    item.version = version ? version->integer : 1;
    item.match = optionalText(metadata, "match").value_or("");
    const YAMLValue *criteriaGlobs = criteria && !criteria->members.empty() ? criteria->find("globs") : nullptr;
    item.globs = criteriaGlobs ? stringItems(criteriaGlobs) : stringItems(metadata.find("globs"));
    const YAMLValue *categories = metadata.find("categories");
    item.categories = categories ? stringItems(categories) : stringItems(metadata.find("tags"));
    item.folder = folder;
    item.registryID = optionalText(metadata, "registryId");
    if (item.registryID && item.registryID->empty())
        item.registryID.reset();
    item.lastSyncedHash = optionalText(metadata, "lastSyncedHash");
    item.lastSyncedMetadataHash = optionalText(metadata, "lastSyncedMetadataHash");
    item.visibility = optionalText(metadata, "visibility").value_or("public");
    const YAMLValue *contentMatch = criteria ? criteria->find("contentMatch") : nullptr;
    item.contentMatchCount = contentMatch ? static_cast<std::int64_t>(contentMatch->items.size()) : 0;
    return item;
}

GovernanceDraft::GovernanceDraft(const GovernanceItem &item)
    : name(item.name), summary(item.summary), content(item.content), match(item.match),
      globs(joined(item.globs, "\n")), categories(joined(item.categories, ", "))
{
    try {
        const GovernanceFileParts split = GovernanceStore::parts(item.source);
        const YAMLValue *criteria = split.metadata.find("matchCriteria");
        const YAMLValue *lines = criteria && criteria->isMapping() ? criteria->find("contentMatch") : nullptr;
        if (lines && lines->isStringList())
            contentMatch = joined(stringItems(lines), "\n");
    } catch (const QuorlError &) {
        // A source that does not split has no contentMatch lines to edit.
    }
}

} // namespace quorl
