#include "core/files/project_file.h"
#include "core/json/json_value.h"
#include "core/quorl_error.h"
#include "core/text/blank_trimming.h"
#include "core/text/sha256_digest.h"
#include "core/text/utf8_text.h"
#include "migration/quorl2_import_ledger.h"
#include "migration/quorl2_migration.h"
#include "migration/quorl2_plain_text.h"
#include "project/ordered_json.h"
#include "project/project_knowledge.h"
#include "project/project_queue_settings.h"
#include "record/vocabulary/text_trimming.h"
#include "workspace/workspace_git.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace quorl::Quorl2Migration {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::seconds surveyGitTimeout{60};

// A story, an epic or a state file is a few kilobytes; the cap keeps a huge
// file, or a device named like one, from filling memory.
constexpr std::size_t surveyFileLimit = 4 * 1024 * 1024;

bool surveyHasKey(const std::optional<JSONValue> &state, const std::string &key)
{
    if (!state)
        return false;
    const JSONValue::Object *members = state->objectMembers();
    return members && members->contains(key);
}

bool surveyNamesKey(const YAMLValue &meta, std::string_view key)
{
    return meta.find(key) != nullptr;
}

std::string surveyTitle(const Document &document, const std::string &slug)
{
    if (std::optional<std::string> name = text(document.meta.find("name")))
        return *name;
    return heading(document.body).value_or(slug);
}

ItemPriority surveyPriority(const YAMLValue &meta)
{
    const YAMLValue *priority = meta.find("priority");
    if (!priority || priority->kind != YAMLValue::Kind::integer || priority->integer == 0)
        return ItemPriority::normal;
    return priority->integer > 0 ? ItemPriority::high : ItemPriority::low;
}

// The slugs of every phase's story list; a phase list of another shape
// gives none at all, a story entry of another shape is skipped alone.
std::vector<std::string> surveyEpicStories(const YAMLValue &meta)
{
    const YAMLValue *phases = meta.find("phases");
    if (!phases || phases->kind != YAMLValue::Kind::sequence)
        return {};
    if (!std::all_of(phases->items.begin(), phases->items.end(),
                     [](const YAMLValue &phase) { return phase.isMapping(); }))
        return {};
    std::vector<std::string> slugs;
    for (const YAMLValue &phase : phases->items) {
        const YAMLValue *stories = phase.find("stories");
        if (!stories || stories->kind != YAMLValue::Kind::sequence)
            continue;
        for (const YAMLValue &entry : stories->items)
            if (entry.isString())
                slugs.push_back(entry.text);
    }
    return slugs;
}

bool surveyIsTaken(const fs::path &path)
{
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

// Regular files only, links not followed: a link in the old attachments
// folder would otherwise copy whatever it names into the record's folder.
bool surveyIsRegularFile(const fs::path &path)
{
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::regular && !error;
}

std::vector<fs::path> surveyAttachments(const fs::path &folder)
{
    std::vector<fs::path> found;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error)
        return {};
    for (const fs::directory_entry &entry : entries) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with('.') && surveyIsRegularFile(entry.path()))
            found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end(),
              [](const fs::path &a, const fs::path &b) { return a.filename().string() < b.filename().string(); });
    return found;
}

// The library's own sentence names its function and brackets the path;
// the window shows the failure alone, so it says which folder and why.
[[noreturn]] void surveyUnreadableFolder(const char *kind, const std::string &name, const fs::filesystem_error &error)
{
    throw QuorlError(std::string("The ") + kind + " folder \u2018" + name
        + "\u2019 could not be read: " + error.code().message() + ".");
}

std::vector<fs::path> surveyMarkdownFiles(const fs::path &folder, const char *kind, const std::string &name)
{
    try {
        return markdownFiles(folder);
    } catch (const fs::filesystem_error &error) {
        surveyUnreadableFolder(kind, name, error);
    }
}

// The folder the settings name must lie inside the project, links
// resolved, and not be the project itself: the run deletes what it finds
// there.
void surveyRequireInside(const fs::path &project, const std::string &name)
{
    fs::path root;
    fs::path resolved;
    try {
        root = fs::weakly_canonical(project);
        resolved = fs::weakly_canonical(project / name);
    } catch (const fs::filesystem_error &error) {
        surveyUnreadableFolder("stories", name, error);
    }
    const fs::path inside = resolved.lexically_relative(root);
    const bool contained = !inside.empty() && *inside.begin() != ".." && inside != ".";
    if (!contained)
        throw QuorlError("The stories folder \u2018" + name
                         + "\u2019 is not a folder inside the project; Quorl reads nothing from it.");
}

} // namespace

std::string plainText(const YAMLValue &value)
{
    switch (value.kind) {
    case YAMLValue::Kind::string:
    case YAMLValue::Kind::floating:
    case YAMLValue::Kind::timestamp:
        return value.text;
    case YAMLValue::Kind::integer:
        return std::to_string(value.integer);
    case YAMLValue::Kind::boolean:
        return value.flag ? "true" : "false";
    case YAMLValue::Kind::null:
    case YAMLValue::Kind::sequence:
    case YAMLValue::Kind::mapping:
        break;
    }
    return {};
}

std::vector<Story> Survey::open() const
{
    std::vector<Story> result;
    std::copy_if(stories.begin(), stories.end(), std::back_inserter(result), [](const Story &s) { return !s.done; });
    return result;
}

std::vector<Epic> Survey::openEpics() const
{
    std::vector<Epic> result;
    std::copy_if(epics.begin(), epics.end(), std::back_inserter(result), [](const Epic &e) { return !e.done; });
    return result;
}

std::vector<Epic> Survey::running() const
{
    std::vector<Epic> result;
    std::copy_if(epics.begin(), epics.end(), std::back_inserter(result), [](const Epic &e) { return e.running; });
    return result;
}

std::vector<Story> Survey::started() const
{
    const std::vector<Epic> building = running();
    const auto listed = [&building](const std::string &slug) {
        return std::any_of(building.begin(), building.end(), [&slug](const Epic &epic) {
            return std::find(epic.stories.begin(), epic.stories.end(), slug) != epic.stories.end();
        });
    };
    std::vector<Story> result;
    for (const Story &story : open())
        if (story.started && !listed(story.slug))
            result.push_back(story);
    return result;
}

std::string storiesDirectory(const fs::path &project)
{
    const OrderedJSON settings = ProjectQueueSettings::document(project);
    const OrderedJSON *value = settings["storiesDirectory"];
    if (!value || value->kind() != OrderedJSON::Kind::string)
        return "stories";
    const std::string &written = value->text();
    const std::size_t first = written.find_first_not_of("/ ");
    if (first == std::string::npos)
        return "stories";
    const std::size_t last = written.find_last_not_of("/ ");
    return written.substr(first, last - first + 1);
}

std::vector<fs::path> markdownFiles(const fs::path &folder)
{
    if (!surveyIsTaken(folder))
        return {};
    std::vector<fs::path> files;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".md")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end(),
              [](const fs::path &a, const fs::path &b) { return a.filename().string() < b.filename().string(); });
    return files;
}

std::optional<std::string> fileBytes(const fs::path &project, const fs::path &file)
{
    // A repository may commit a story as a link to any file of the person
    // or to a device; only what lies inside the project is read, and only a
    // regular file of a bounded size.
    return readProjectFile(project, file, surveyFileLimit);
}

Document document(const fs::path &project, const fs::path &file)
{
    // The name becomes the item's title when nothing else gives one, and
    // the import ledger's key; neither takes bytes that are not text.
    if (!isValidUTF8(file.filename().string()))
        throw QuorlError("its file name is not UTF-8 text; rename it to migrate it.");
    const std::optional<std::string> found = fileBytes(project, file);
    if (!found)
        throw QuorlError(file.filename().string() + " could not be read: it is gone.");
    const std::string &bytes = *found;
    if (!isValidUTF8(bytes))
        throw QuorlError(file.string() + " is not UTF-8 text; Quorl will not rewrite it.");
    const ProjectKnowledge::Frontmatter split = ProjectKnowledge::frontmatter(bytes);
    Document read{YAMLValue::makeMapping(), split.body, sha256Hex(bytes)};
    if (!split.header)
        return read;
    YAMLValue meta;
    try {
        meta = loadYAML(*split.header);
    } catch (const YAMLLoadError &error) {
        throw QuorlError(std::string("its frontmatter is not valid YAML: ") + error.what());
    }
    if (meta.kind == YAMLValue::Kind::null)
        return read;
    if (!meta.isNamedMapping())
        throw QuorlError("its frontmatter is not a mapping");
    read.meta = std::move(meta);
    return read;
}

// A state file's object, with the digest of the bytes it was read from.
struct StateRead {
    JSONValue value;
    std::string digest;
};

std::optional<StateRead> stateFile(const fs::path &project, const fs::path &file)
{
    // A story named to the length a file name may have leaves no room for
    // the ".json": the older client could not have written its state.
    if (!fitsAFileName(file))
        return std::nullopt;
    const std::optional<std::string> bytes = fileBytes(project, file);
    if (!bytes)
        return std::nullopt;
    // The problem is listed under the story's or epic's file, so the
    // reason names the state file whose text is at fault.
    JSONValue value;
    try {
        value = JSONValue::decode(*bytes);
    } catch (const JSONError &error) {
        throw QuorlError(file.filename().string() + " is not valid JSON: " + error.what());
    }
    if (!value.isObject())
        throw QuorlError(file.filename().string() + " is not a JSON object");
    return StateRead{std::move(value), sha256Hex(*bytes)};
}

std::optional<std::string> text(const YAMLValue *value)
{
    if (!value)
        return std::nullopt;
    std::string trimmed = trimmedOfWhitespaceAndLineBreaks(plainText(*value));
    if (trimmed.empty())
        return std::nullopt;
    return trimmed;
}

std::optional<std::string> heading(std::string_view body)
{
    std::size_t start = 0;
    while (start <= body.size()) {
        const std::size_t end = std::min(body.find('\n', start), body.size());
        const std::string_view line = body.substr(start, end - start);
        if (line.starts_with("# ")) {
            std::string title = trimmedOfBlanks(std::string(line.substr(2)));
            // An empty heading names nothing; the slug does better.
            if (title.empty())
                return std::nullopt;
            return title;
        }
        start = end + 1;
    }
    return std::nullopt;
}

Story story(const fs::path &project, const fs::path &file, const fs::path &stateFolder)
{
    Story read;
    read.slug = file.stem().string();
    read.file = file;
    const Document document = Quorl2Migration::document(project, file);
    const fs::path statePath = stateFolder / "stories" / (read.slug + ".json");
    const std::optional<StateRead> stateRead = stateFile(project, statePath);
    const std::optional<JSONValue> state = stateRead ? std::optional(stateRead->value) : std::nullopt;
    if (stateRead) {
        read.state = statePath;
        read.stateDigest = stateRead->digest;
    }
    read.title = surveyTitle(document, read.slug);
    read.priority = surveyPriority(document.meta);
    read.done = surveyHasKey(state, "accepted") || surveyNamesKey(document.meta, "mergedAt");
    read.started = surveyHasKey(state, "commencedAt") || surveyNamesKey(document.meta, "commencedAt");
    read.body = storyBody(document.body, read.title, document.meta);
    read.digest = document.digest;
    return read;
}

Epic epic(const fs::path &project, const fs::path &file, const fs::path &stateFolder)
{
    Epic read;
    read.slug = file.stem().string();
    read.file = file;
    const Document document = Quorl2Migration::document(project, file);
    const fs::path statePath = stateFolder / "epics" / (read.slug + ".json");
    const std::optional<StateRead> stateRead = stateFile(project, statePath);
    const std::optional<JSONValue> state = stateRead ? std::optional(stateRead->value) : std::nullopt;
    if (stateRead) {
        read.state = statePath;
        read.stateDigest = stateRead->digest;
    }
    read.stories = surveyEpicStories(document.meta);
    read.done = surveyHasKey(state, "completedAt");
    read.running = !read.done && surveyHasKey(state, "startedAt");
    read.title = surveyTitle(document, read.slug);
    read.body = trimmedOfWhitespaceAndLineBreaks(document.body);
    read.digest = document.digest;
    return read;
}

std::vector<std::string> uncommitted(const fs::path &project, const std::string &folder)
{
    std::string output;
    try {
        output = WorkspaceGit::run(project, {"status", "--porcelain", "--untracked-files=all", "--", folder}, false,
                                   surveyGitTimeout)
                     .output;
    } catch (...) {
        return {};
    }
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = std::min(output.find('\n', start), output.size());
        const std::string line = output.substr(start, end - start);
        if (line.size() > 3)
            paths.push_back(line.substr(3));
        start = end + 1;
    }
    return paths;
}

std::optional<Survey> survey(const fs::path &project, const std::optional<fs::path> &recordFolder)
{
    // A folder that is not there holds nothing now, but may hold the older
    // layout again once it is back; that is no "nothing to migrate".
    std::error_code missing;
    if (!fs::is_directory(project, missing))
        throw QuorlError(projectFolderGone(project));
    const std::string name = storiesDirectory(project);
    surveyRequireInside(project, name);
    const fs::path folder = project / name;
    const fs::path stateFolder = project / ".quorl" / "state";
    const std::vector<fs::path> storyFiles = surveyMarkdownFiles(folder, "stories", name);
    const std::vector<fs::path> epicFiles = surveyMarkdownFiles(folder / "epics", "epics", name + "/epics");
    Survey found;
    found.project = project;
    found.folder = name;
    found.attachments = surveyAttachments(folder / "attachments");
    if (storyFiles.empty() && epicFiles.empty() && found.attachments.empty() && !surveyIsTaken(stateFolder))
        return std::nullopt;
    for (const fs::path &file : storyFiles) {
        try {
            found.stories.push_back(story(project, file, stateFolder));
        } catch (...) {
            found.unreadable.push_back(Problem{Quorl2Migration::relative(file, project), errorDescription(std::current_exception())});
        }
    }
    for (const fs::path &file : epicFiles) {
        try {
            found.epics.push_back(epic(project, file, stateFolder));
        } catch (...) {
            found.unreadable.push_back(Problem{Quorl2Migration::relative(file, project), errorDescription(std::current_exception())});
        }
    }
    if (recordFolder) {
        const ImportLedger ledger = ImportLedger::load(*recordFolder);
        for (Story &story : found.stories) {
            const std::string file = Quorl2Migration::relative(story.file, project);
            story.imported = ledger.contains(file, story.digest);
            story.notedItem = ledger.item(file, story.digest);
        }
        for (Epic &epic : found.epics) {
            const std::string file = Quorl2Migration::relative(epic.file, project);
            epic.imported = ledger.contains(file, epic.digest);
            epic.notedItem = ledger.item(file, epic.digest);
        }
    }
    found.uncommitted = uncommitted(project, name);
    return found;
}

} // namespace quorl::Quorl2Migration
