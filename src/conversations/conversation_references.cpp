#include "conversations/conversation_references.h"

#include "core/files/project_file.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "core/text/name_order.h"
#include "core/text/utf8_text.h"
#include "project/ordered_json.h"
#include "project/project_queue_settings.h"
#include "record/project_store.h"
#include "record/queries/work_queries.h"

#include <QString>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>

namespace quorl::ConversationReferences {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t markdownPrefix = 65'536;

struct Directories {
    std::optional<std::string> patternsDirectory;
    std::optional<std::string> principlesDirectory;
    std::optional<std::string> docsDirectory;
};

// A folder is inside the project when it is the root itself or lies below
// it; "." names the root and is a folder one may well keep principles in.
bool inside(const fs::path &path, const fs::path &root)
{
    const std::string text = path.string();
    const std::string prefix = root.string() + "/";
    return text == root.string() || text.starts_with(prefix);
}

std::string readPrefix(const fs::path &file, std::size_t limit)
{
    std::ifstream input(file, std::ios::binary);
    if (!input)
        throw QuorlError("“" + file.filename().string() + "” could not be opened for reading.");
    std::string bytes(limit, '\0');
    input.read(bytes.data(), std::streamsize(limit));
    if (input.bad())
        throw QuorlError("“" + file.filename().string() + "” could not be read.");
    bytes.resize(std::size_t(input.gcount()));
    return bytes;
}

std::optional<std::string> textMember(const OrderedJSON &document, const char *key)
{
    const OrderedJSON *value = document[key];
    if (!value || value->kind() == OrderedJSON::Kind::null)
        return std::nullopt;
    if (value->kind() != OrderedJSON::Kind::string)
        throw QuorlError(std::string("The project settings’ ") + key + " must be text.");
    return value->text();
}

Directories directories(const fs::path &root)
{
    OrderedJSON document;
    try {
        // The composer's references read at most 1 MiB of settings, below
        // the file's own limit.
        document = ProjectQueueSettings::document(root, 1'048'576);
    } catch (const ProjectFileRefusal &refusal) {
        switch (refusal.reason()) {
        case ProjectFileRefusal::Reason::outsideProject:
            throw QuorlError("Project settings point outside this project.");
        case ProjectFileRefusal::Reason::tooLarge:
            throw QuorlError("Project settings exceed 1 MB.");
        case ProjectFileRefusal::Reason::notRegularFile:
            throw;
        }
        throw;
    }
    return {textMember(document, "patternsDirectory"), textMember(document, "principlesDirectory"),
            textMember(document, "docsDirectory")};
}

void scan(const fs::path &root, const std::string &setting, ConversationReference::Kind kind,
          std::vector<ConversationReference> &references)
{
    const std::string kindName(rawValue(kind));
    if (setting.starts_with("/"))
        throw QuorlError(kindName + " directory must be a relative project path.");
    const fs::path joined = (root / setting).lexically_normal();
    const fs::path folder = joined.has_filename() ? joined : joined.parent_path();
    if (!inside(folder, root))
        throw QuorlError(kindName + " directory is outside this project; native references cannot scan it.");
    std::error_code error;
    if (!fs::exists(folder, error))
        return;
    const fs::path resolved = fs::canonical(folder);
    if (!inside(resolved, root))
        throw QuorlError(kindName + " directory points outside this project; native references cannot scan it.");
    fs::recursive_directory_iterator entries(resolved, fs::directory_options::none, error);
    if (error)
        return;
    for (; entries != fs::recursive_directory_iterator(); entries.increment(error)) {
        if (error)
            break;
        const fs::directory_entry &entry = *entries;
        if (entry.path().filename().string().starts_with(".")) {
            if (entry.is_directory())
                entries.disable_recursion_pending();
            continue;
        }
        if (entry.is_symlink())
            continue;
        if (!entry.is_regular_file())
            continue;
        const std::string extension =
            QString::fromStdString(entry.path().extension().string()).toLower().toStdString();
        if (extension != ".md" && extension != ".markdown")
            continue;
        const fs::path file = fs::canonical(entry.path());
        if (!inside(file, root) || file == root)
            continue;
        const std::string text = replacingInvalidUTF8(readPrefix(file, markdownPrefix));
        std::string identity = file.lexically_relative(resolved).replace_extension().generic_string();
        references.push_back({kind, name(text, file), file.lexically_relative(root).generic_string(),
                              std::move(identity)});
    }
    if (error)
        throw QuorlError("The " + kindName + " directory could not be listed: " + error.message() + ".");
}

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> result;
    std::string current;
    for (const char character : text) {
        if (character == '\n' || character == '\r') {
            result.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(character);
        }
    }
    result.push_back(std::move(current));
    return result;
}

std::optional<std::string> frontMatterName(const std::vector<std::string> &all)
{
    if (all.empty() || all.front() != "---")
        return std::nullopt;
    const auto closing = std::find(all.begin() + 1, all.end(), "---");
    if (closing == all.end() || closing == all.begin() + 1)
        return std::nullopt;
    for (auto line = all.begin() + 1; line != closing; ++line)
        if (line->starts_with("name:")) {
            QString value = QString::fromStdString(line->substr(5)).trimmed();
            while (!value.isEmpty() && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')))
                value.remove(0, 1);
            while (!value.isEmpty() && (value.back() == QLatin1Char('"') || value.back() == QLatin1Char('\'')))
                value.chop(1);
            return value.toStdString();
        }
    return std::nullopt;
}

} // namespace

std::string name(const std::string &text, const fs::path &file)
{
    const std::vector<std::string> all = lines(text);
    std::optional<std::string> found = frontMatterName(all);
    if (!found)
        for (const std::string &line : all)
            if (line.starts_with("# ")) {
                found = line.substr(2);
                break;
            }
    if (!found || found->empty())
        return file.stem().string();
    return *found;
}

std::vector<ConversationReference> read(const fs::path &project)
{
    const fs::path root = fs::canonical(project).lexically_normal();
    const Directories settings = directories(root);
    std::string patterns = settings.patternsDirectory.value_or("");
    if (patterns.empty())
        patterns = ".quorl/patterns";
    std::string principles =
        settings.principlesDirectory ? *settings.principlesDirectory : settings.docsDirectory.value_or("");
    if (principles.empty())
        principles = "docs";
    std::vector<ConversationReference> references;
    scan(root, patterns, ConversationReference::Kind::pattern, references);
    scan(root, principles, ConversationReference::Kind::principle, references);
    order(references);
    return references;
}

QCoro::Task<std::vector<ConversationReference>> stories(std::shared_ptr<ProjectStore> record)
{
    auto listing = record->perform(
        [](StoreSession &session) { return quorl::items(session, ResolutionFilter::resolved(Resolution::story)); });
    const std::vector<Item> items = co_await std::move(listing);
    std::vector<ConversationReference> references;
    for (const Item &item : items)
        references.push_back({ConversationReference::Kind::story, item.title,
                              item.id.toString(QUuid::WithoutBraces).toLower().toStdString(), slug(item.title)});
    co_return references;
}

QCoro::Task<std::vector<ConversationReference>> read(fs::path project, std::shared_ptr<ProjectStore> record)
{
    // Each awaited task is a named local: g++ 12 destroys the temporaries of
    // a co_await expression twice when they capture the frame's parameters.
    auto files = std::make_shared<std::vector<ConversationReference>>();
    std::function<void()> scanFiles = [files, folder = project] { *files = read(folder); };
    QCoro::Task<void> scanning = runInBackground(std::move(scanFiles));
    co_await std::move(scanning);
    std::vector<ConversationReference> all = std::move(*files);
    if (!record)
        co_return all;
    QCoro::Task<std::vector<ConversationReference>> reading = stories(std::move(record));
    std::vector<ConversationReference> found = co_await std::move(reading);
    for (ConversationReference &story : found)
        all.push_back(std::move(story));
    order(all);
    co_return all;
}

std::string slug(const std::string &title)
{
    const QString lower = QString::fromStdString(title).toLower();
    QString result;
    for (const char32_t scalar : lower.toUcs4()) {
        const QChar::Category category = QChar::category(scalar);
        const bool alphanumeric = QChar::isLetterOrNumber(scalar) || category == QChar::Mark_NonSpacing
                                  || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing;
        if (alphanumeric)
            result.append(QString::fromUcs4(&scalar, 1));
        else if (!result.isEmpty() && !result.endsWith(QLatin1Char('-')))
            result.append(QLatin1Char('-'));
    }
    while (result.endsWith(QLatin1Char('-')))
        result.chop(1);
    return result.toStdString();
}

void order(std::vector<ConversationReference> &references)
{
    std::stable_sort(references.begin(), references.end(),
                     [](const ConversationReference &lhs, const ConversationReference &rhs) {
                         if (lhs.kind != rhs.kind)
                             return lhs.kind < rhs.kind;
                         return namesInOrder(QString::fromStdString(lhs.name), QString::fromStdString(rhs.name));
                     });
}

} // namespace quorl::ConversationReferences
