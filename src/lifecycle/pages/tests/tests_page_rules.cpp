#include "lifecycle/pages/tests/tests_page_rules.h"

#include "lifecycle/engine/snapshot/id_map.h"
#include "lifecycle/models/lifecycle_clock.h"
#include "lifecycle/models/test_batch_runs.h"
#include "lifecycle/models/tests_snapshot.h"
#include "record/vocabulary/run_words.h"

#include <QStringList>

#include <unordered_set>

namespace quorl {

namespace {

int rulesFolderDepth(const std::string &id)
{
    const QStringList parts = QString::fromStdString(id).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return int(parts.size()) - 1;
}

void rulesFolderTargets(const TestFolder &folder, int depth, std::vector<std::pair<const TestFolder *, int>> &targets)
{
    targets.emplace_back(&folder, depth);
    for (const TestFolder &child : folder.children)
        rulesFolderTargets(child, depth + 1, targets);
}

bool rulesIsSpaceOrTab(QChar character)
{
    return character == QLatin1Char(' ') || character == QLatin1Char('\t');
}

} // namespace

const char *const TestsPageRules::groupingKey = "quorl.tests.grouping";

TestGrouping TestsPageRules::groupingNamed(const QString &name)
{
    return name == QLatin1String("feature") ? TestGrouping::feature : TestGrouping::app;
}

QString TestsPageRules::trimmed(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && rulesIsSpaceOrTab(text[start]))
        ++start;
    while (end > start && rulesIsSpaceOrTab(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

bool TestsPageRules::shown(const TestRow &row) const
{
    const QString query = trimmed(search);
    if (!query.isEmpty() && !QString::fromStdString(row.name).contains(query, Qt::CaseInsensitive))
        return false;
    return !kind || row.kind == *kind;
}

bool TestsPageRules::defaultOpen(int depth) const
{
    return grouping == TestGrouping::app && depth == 0;
}

bool TestsPageRules::isOpen(const TestFolder &folder, int depth) const
{
    if (!trimmed(search).isEmpty())
        return true;
    const auto set = toggled.find(grouping);
    const bool flipped = set != toggled.end() && set->second.contains(folder.id);
    return defaultOpen(depth) != flipped;
}

void TestsPageRules::toggle(const TestFolder &folder, bool open, bool everything)
{
    std::vector<std::pair<const TestFolder *, int>> targets;
    if (everything)
        rulesFolderTargets(folder, rulesFolderDepth(folder.id), targets);
    else
        targets.emplace_back(&folder, rulesFolderDepth(folder.id));
    std::set<std::string> &set = toggled[grouping];
    for (const auto &[target, depth] : targets) {
        if (open != defaultOpen(depth))
            set.insert(target->id);
        else
            set.erase(target->id);
    }
}

std::vector<const TestRow *> TestsPageRules::visible(const TestFolder &folder,
                                                     const std::map<QUuid, const TestRow *> &rows) const
{
    std::vector<const TestRow *> result;
    for (const QUuid &id : folder.all()) {
        const auto row = rows.find(id);
        if (row != rows.end() && shown(*row->second))
            result.push_back(row->second);
    }
    return result;
}

namespace TestFolderLine {

std::string count(std::size_t tests)
{
    return std::to_string(tests) + (tests == 1 ? " test" : " tests");
}

std::string median(const std::vector<const TestRow *> &tests)
{
    double total = 0;
    for (const TestRow *row : tests)
        if (row->medianSeconds)
            total += *row->medianSeconds;
    return total > 0 ? LifecycleClock::run(total) : std::string("\u2014");
}

std::vector<const LeanStory *> stories(const std::vector<const TestRow *> &tests)
{
    std::size_t named = 0;
    for (const TestRow *row : tests)
        named += row->stories.size();
    std::vector<const LeanStory *> result;
    result.reserve(named);
    std::unordered_set<QUuid, IdHash> seen;
    seen.reserve(named);
    for (const TestRow *row : tests)
        for (const LeanStory &story : row->stories)
            if (seen.insert(story.subject).second)
                result.push_back(&story);
    return result;
}

std::string help(const TestFolder &folder, const TestsSnapshot *snapshot)
{
    switch (folder.role) {
    case TestFolder::Role::scope: {
        if (!snapshot)
            return {};
        const auto paths = snapshot->paths.find(folder.name);
        if (paths == snapshot->paths.end())
            return {};
        std::string text;
        for (const std::string &path : paths->second)
            text += (text.empty() ? "" : "\n") + path;
        return text;
    }
    case TestFolder::Role::wholeApp:
        return "Each app's whole-app checks: tests of an app that prove no one feature";
    case TestFolder::Role::noApp:
        return "Tests of a feature that name no app";
    case TestFolder::Role::release:
        return "Tests with no app or feature: they run at release only";
    case TestFolder::Role::discovered:
        return "Found and not yet approved: approve each with what it proves, or retire it";
    }
    return {};
}

} // namespace TestFolderLine

TestLast folderLast(const std::vector<const TestRow *> &tests, const std::function<bool(const QUuid &)> &busy)
{
    std::size_t running = 0;
    std::size_t failed = 0;
    std::size_t stopped = 0;
    std::size_t never = 0;
    bool anyKnown = false;
    for (const TestRow *row : tests) {
        if (busy(row->id))
            ++running;
        // A folder counts each test by the word its own row shows: a test
        // whose latest run stopped did run before, and is no test never run.
        const std::optional<TestRunOutcome> outcome =
            row->last ? std::optional(row->last->outcome) : std::nullopt;
        if (outcome == TestRunOutcome::failed)
            ++failed;
        if (outcome == TestRunOutcome::stopped)
            ++stopped;
        if (!outcome && !row->discovered)
            ++never;
        anyKnown = anyKnown || !row->discovered;
    }
    if (running > 0)
        return {TestLast::Tone::running, std::to_string(running) + " to run"};
    if (failed > 0)
        return {TestLast::Tone::failed, std::to_string(failed) + " " + std::string(outcomeWord(TestRunOutcome::failed))};
    if (stopped > 0)
        return {TestLast::Tone::flaky, std::to_string(stopped) + " " + std::string(outcomeWord(TestRunOutcome::stopped))};
    if (!anyKnown)
        return {TestLast::Tone::never, "\u2014"};
    if (never == tests.size())
        return {TestLast::Tone::never, "never run"};
    if (never > 0)
        return {TestLast::Tone::passed, std::to_string(never) + " never run"};
    return {TestLast::Tone::passed, "all passed"};
}

TestLast testLast(const TestRow &row, const TestBatchRuns &batches, const std::string &project)
{
    if (row.running)
        return {TestLast::Tone::running, "running " + *row.running};
    const auto batch = batches.batches().find(project);
    if (batch != batches.batches().end() && batch->second.current == row.id)
        return {TestLast::Tone::running, std::string(outcomeWord(TestRunOutcome::running))};
    if (batches.isQueued(row.id, project))
        return {TestLast::Tone::queued, "queued"};
    if (!row.last)
        return {TestLast::Tone::never, row.discovered ? "\u2014" : "never"};
    const std::string named = row.last->when + " \u00b7 " + std::string(outcomeWord(row.last->outcome));
    switch (row.last->outcome) {
    case TestRunOutcome::failed:
        return {TestLast::Tone::failed, row.last->when};
    case TestRunOutcome::flaky:
    case TestRunOutcome::stopped:
        return {TestLast::Tone::flaky, named};
    case TestRunOutcome::running:
        return {TestLast::Tone::running, named};
    case TestRunOutcome::passed:
    case TestRunOutcome::skipped:
        break;
    }
    return {TestLast::Tone::passed, row.last->when};
}

} // namespace quorl
