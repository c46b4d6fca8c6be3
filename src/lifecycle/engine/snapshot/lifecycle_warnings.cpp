#include "lifecycle/engine/snapshot/lifecycle_warnings.h"

#include "record/vocabulary/one_line.h"
#include "record/vocabulary/vocabulary_proof.h"

#include <QString>

#include <algorithm>

namespace quorl {

namespace {

const std::string noTestSet = "Build started with no test set.";

std::string prefix(const std::string &commit)
{
    return commit.substr(0, 7);
}

bool isStory(const Item &story)
{
    return story.resolution == Resolution::story;
}

// The line the store keeps of a composed detail. Every piece is one line
// already; this also holds the commits, which come from outside, to it.
std::string storedForm(const std::string &detail)
{
    return LifecycleWarnings::oneLine(detail);
}

std::string cutAt(std::string text, std::string_view separator)
{
    if (const auto at = text.find(separator); at != std::string::npos)
        text.resize(at);
    return text;
}

} // namespace

bool LifecycleWarnings::raised(const std::vector<Event> &events, const std::string &detail)
{
    return std::any_of(events.begin(), events.end(), [&](const Event &event) {
        return event.kind == EventKind::warning && event.detail == detail;
    });
}

std::string LifecycleWarnings::oneLine(std::string_view text)
{
    return joinedLines(text, " ");
}

std::optional<LifecycleWarnings::Warning> LifecycleWarnings::buildStarted(const Item &story,
                                                                          const std::vector<ProjectTest> &tests,
                                                                          const std::vector<Event> &already)
{
    if (!isStory(story) || !tests.empty() || raised(already, noTestSet))
        return std::nullopt;
    return Warning{EventSubjectKind::story, story.id, noTestSet, std::nullopt};
}

std::vector<LifecycleWarnings::Warning> LifecycleWarnings::approvedShowMoved(const Item &story,
                                                                             const std::vector<Subtask> &subtasks,
                                                                             const std::vector<Show> &shows,
                                                                             const std::string &head,
                                                                             const std::vector<Event> &already)
{
    if (!isStory(story))
        return {};
    std::vector<const Subtask *> live;
    for (const Subtask &subtask : subtasks)
        if (!subtask.deletedAt)
            live.push_back(&subtask);
    std::stable_sort(live.begin(), live.end(),
                     [](const Subtask *a, const Subtask *b) { return a->position < b->position; });

    // Each live subtask, then the whole story (no subtask).
    std::vector<std::optional<QUuid>> scopes;
    for (const Subtask *subtask : live)
        scopes.push_back(subtask->id);
    scopes.push_back(std::nullopt);

    std::vector<Warning> warnings;
    for (const std::optional<QUuid> &scope : scopes) {
        const Show *latest = nullptr;
        for (const Show &show : shows)
            if (!show.deletedAt && show.subtaskID == scope && (!latest || show.shownAt > latest->shownAt))
                latest = &show;
        if (!latest || !latest->verdict || !signsOff(*latest->verdict) || latest->reopenedAt
            || latest->commitSHA == head)
            continue;
        std::string name = "the whole story";
        if (scope) {
            const auto record = std::find_if(subtasks.begin(), subtasks.end(),
                                             [&](const Subtask &subtask) { return subtask.id == *scope; });
            if (record != subtasks.end())
                name = oneLine(record->what);
        }
        const std::string detail = storedForm("Approved \u2018" + name + "\u2019 on " + prefix(latest->commitSHA)
                                              + "; the commit has moved to " + prefix(head)
                                              + " and the developer has not said whether it needs another look.");
        if (!raised(already, detail))
            warnings.push_back({EventSubjectKind::story, story.id, detail, head});
    }
    return warnings;
}

std::vector<LifecycleWarnings::Warning> LifecycleWarnings::changeOnMain(const std::vector<MainCommit> &commits,
                                                                        const std::set<std::string> &recorded,
                                                                        const QUuid &project,
                                                                        const std::vector<Event> &already)
{
    std::set<std::string> warned;
    for (const Event &event : already)
        if (event.kind == EventKind::warning && event.commitSHA)
            warned.insert(*event.commitSHA);
    std::vector<Warning> warnings;
    for (const MainCommit &commit : commits) {
        if (recorded.contains(commit.sha) || warned.contains(commit.sha))
            continue;
        warnings.push_back({EventSubjectKind::queue, project,
                            storedForm("A change on main outside a story: " + prefix(commit.sha) + " \u2018"
                                       + oneLine(commit.subject) + "\u2019."),
                            commit.sha});
    }
    return warnings;
}

std::vector<LifecycleWarnings::MainCommit> LifecycleWarnings::mainCommits(std::string_view output)
{
    std::vector<MainCommit> commits;
    for (const QString &line : splitAtLineBreaks(QString::fromUtf8(output.data(), qsizetype(output.size())))) {
        if (line.isEmpty())
            continue;
        const qsizetype separator = line.indexOf(QChar(0x1F));
        const QString sha = trimmedOfLineSpace(separator < 0 ? line : line.first(separator));
        if (sha.isEmpty())
            continue;
        commits.push_back({sha.toStdString(), separator < 0 ? std::string() : line.sliced(separator + 1).toStdString()});
    }
    return commits;
}

std::string LifecycleWarnings::chipText(std::string_view detail)
{
    QString whole = QString::fromUtf8(detail.data(), qsizetype(detail.size()));
    qsizetype start = 0;
    qsizetype end = whole.size();
    const auto blank = [&](qsizetype at) {
        const char16_t unit = whole[at].unicode();
        return isLineBreak(unit) || isLineSpace(unit);
    };
    while (start < end && blank(start))
        ++start;
    while (end > start && blank(end - 1))
        --end;
    std::string text = whole.sliced(start, end - start).toStdString();
    for (std::string_view separator : {" (", ": ", "; "})
        text = cutAt(std::move(text), separator);
    while (!text.empty() && text.back() == '.')
        text.pop_back();
    QString cut = QString::fromStdString(text);
    if (cut.isEmpty())
        return {};
    // The first character's lower case may be longer than it.
    const qsizetype first = cut[0].isHighSurrogate() && cut.size() > 1 ? 2 : 1;
    return (cut.first(first).toLower() + cut.sliced(first)).toStdString();
}

std::string LifecycleWarnings::help(const std::vector<std::string> &details, std::size_t limit)
{
    std::string text;
    const std::size_t shown = std::min(limit, details.size());
    for (std::size_t index = 0; index < shown; ++index) {
        if (index > 0)
            text += "\n";
        text += details[index];
    }
    if (details.size() > limit)
        text += "\n\u2026and " + std::to_string(details.size() - limit) + " more";
    return text;
}

std::vector<std::vector<std::string>> LifecycleWarnings::grouped(const std::vector<std::string> &details)
{
    std::vector<std::string> keys;
    std::vector<std::vector<std::string>> groups;
    for (const std::string &detail : details) {
        const std::string key = chipText(detail);
        const auto found = std::find(keys.begin(), keys.end(), key);
        if (found == keys.end()) {
            keys.push_back(key);
            groups.push_back({detail});
        } else {
            groups[std::size_t(found - keys.begin())].push_back(detail);
        }
    }
    return groups;
}

} // namespace quorl
