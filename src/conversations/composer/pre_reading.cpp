#include "conversations/composer/pre_reading.h"

#include "core/files/project_file.h"

#include <QString>

#include <algorithm>
#include <system_error>

namespace quorl {

namespace {

std::string_view withoutSpacesAndTabs(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string> normalised(const std::vector<std::string> &paths)
{
    std::vector<std::string> result;
    for (const std::string &path : paths) {
        std::string trimmed(withoutSpacesAndTabs(path));
        if (trimmed.empty())
            continue;
        if (trimmed.ends_with('/'))
            trimmed += "**";
        result.push_back(std::move(trimmed));
    }
    return result;
}

std::string joinedSentences(const std::vector<std::string> &sentences)
{
    std::string joined;
    for (const std::string &sentence : sentences)
        joined += (joined.empty() ? "" : " ") + sentence;
    return joined;
}

std::string utf8Text(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).toStdString();
}

// A file the listing could not read may still be readable as text; the
// same cap as the libraries' own keeps a huge file out of the prompt, and a
// link out of the project reads nothing.
std::string readAfresh(const std::filesystem::path &project, const std::filesystem::path &file)
{
    constexpr std::size_t limit = 4 * 1024 * 1024;
    try {
        const auto bytes = readProjectFile(project, file, limit);
        return bytes ? QString::fromUtf8(bytes->data(), qsizetype(bytes->size())).toStdString() : std::string();
    } catch (const QuorlError &) {
        return {};
    }
}

std::string relativeTo(const std::string &prefix, const std::filesystem::path &url)
{
    std::string path = url.lexically_normal().string();
    if (path.starts_with(prefix))
        path.erase(0, prefix.size());
    return path;
}

} // namespace

bool PreReading::coversEverything(std::string_view glob)
{
    glob = withoutSpacesAndTabs(glob);
    while (glob.starts_with("./"))
        glob.remove_prefix(2);
    while (glob.starts_with('/'))
        glob.remove_prefix(1);
    return glob == "**" || glob == "**/*" || glob == "**/**" || glob == "**/*.*";
}

QCoro::Task<PreReading::Gathered> PreReading::gather(GovernanceLibrary &library, std::filesystem::path project,
                                                     std::vector<std::string> paths)
{
    const std::vector<std::string> touched = normalised(paths);
    // Tasks are named before they are awaited: g++ 12 destroys the
    // temporaries of a co_await expression twice.
    auto patternListing = library.list(project, GovernanceKind::patterns);
    const GovernanceListing patterns = co_await patternListing;
    auto principleListing = library.list(project, GovernanceKind::principles);
    const GovernanceListing principles = co_await principleListing;

    Gathered gathered;
    gathered.unreadable = patterns.unreadable;
    gathered.unreadable.insert(gathered.unreadable.end(), principles.unreadable.begin(), principles.unreadable.end());

    std::vector<GovernanceItem> candidates;
    for (const GovernanceListing *listing : {&patterns, &principles})
        for (const GovernanceItem &item : listing->items)
            if (!item.globs.empty())
                candidates.push_back(item);

    std::vector<bool> chosen;
    for (const GovernanceItem &item : candidates)
        chosen.push_back(std::any_of(item.globs.begin(), item.globs.end(),
                                     [](const std::string &glob) { return coversEverything(glob); }));
    GovernanceCovering covered;
    if (!touched.empty() && !candidates.empty()) {
        std::vector<std::vector<std::string>> groups;
        for (const GovernanceItem &item : candidates)
            groups.push_back(item.globs);
        auto matching = library.covering(project, touched, groups);
        covered = co_await matching;
        for (std::size_t index = 0; index < chosen.size() && index < covered.flags.size(); ++index)
            chosen[index] = chosen[index] || covered.flags[index];
    }
    for (std::size_t index = 0; index < candidates.size(); ++index) {
        // A glob the matcher cannot read may be the one that covers the
        // work: the item is read as a file that could not be read is, with
        // what is wrong with it.
        if (index < covered.problems.size() && !covered.problems[index].empty())
            gathered.unreadable.push_back({candidates[index].kind, candidates[index].url,
                                           joinedSentences(covered.problems[index])});
        else if (chosen[index])
            gathered.items.push_back(std::move(candidates[index]));
    }
    co_return gathered;
}

QCoro::Task<std::vector<ConversationOpening::Reading>>
PreReading::readings(GovernanceLibrary &library, std::filesystem::path project, std::vector<std::string> paths)
{
    std::error_code ignored;
    std::filesystem::path root = std::filesystem::weakly_canonical(project, ignored);
    if (root.empty())
        root = project.lexically_normal();
    std::string prefix = root.lexically_normal().string();
    if (!prefix.ends_with('/'))
        prefix += '/';

    auto gathering = gather(library, project, std::move(paths));
    const Gathered gathered = co_await gathering;
    std::vector<ConversationOpening::Reading> result;
    for (const GovernanceItem &item : gathered.items)
        result.push_back({item.kind, relativeTo(prefix, item.url), utf8Text(item.source), std::nullopt});
    for (const GovernanceListing::Unreadable &entry : gathered.unreadable)
        result.push_back({entry.kind, relativeTo(prefix, entry.url), readAfresh(project, entry.url), entry.why});
    co_return result;
}

} // namespace quorl
