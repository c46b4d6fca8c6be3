#pragma once

#include "lifecycle/models/test_folders.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorl {

class TestBatchRuns;
struct LeanStory;
struct TestRow;
struct TestsSnapshot;

// How a test or a folder of tests last ran, as its last-run cell shows it.
struct TestLast {
    enum class Tone { passed, failed, flaky, running, queued, never };

    Tone tone = Tone::never;
    std::string text;

    bool operator==(const TestLast &) const = default;
};

// The Tests page's choices that decide which tests and folders it lists:
// the search, the kind filter, the grouping and the folders opened or
// closed by hand, kept apart per grouping for as long as the page lives.
class TestsPageRules {
public:
    // The user default that keeps the grouping between pages.
    static const char *const groupingKey;

    TestGrouping grouping = TestGrouping::app;
    QString search;
    std::optional<std::string> kind;
    // The folders whose state differs from their default, per grouping.
    std::map<TestGrouping, std::set<std::string>> toggled;

    // Anything other than "feature" reads as grouping by app.
    static TestGrouping groupingNamed(const QString &name);
    // Only spaces and tabs are trimmed; line breaks stay.
    static QString trimmed(const QString &text);

    // The search on the name alone, case aside; the kind exactly.
    bool shown(const TestRow &row) const;
    bool isOpen(const TestFolder &folder, int depth) const;
    // Records the wanted state of the folder and, with `everything`, of
    // every folder below it.
    void toggle(const TestFolder &folder, bool open, bool everything);

    // The folder's tests that have a row and pass the search and filter, in
    // the folder's order.
    std::vector<const TestRow *> visible(const TestFolder &folder, const std::map<QUuid, const TestRow *> &rows) const;

private:
    bool defaultOpen(int depth) const;
};

// What a folder line shows of its visible tests.
namespace TestFolderLine {
// "1 test", "<n> tests".
std::string count(std::size_t tests);
// The sum of the known medians; "—" when it is not above zero.
std::string median(const std::vector<const TestRow *> &tests);
// Each subject once, at its first place, as the tests hold it: a folder of
// a large catalogue names thousands, of which its row copies one.
std::vector<const LeanStory *> stories(const std::vector<const TestRow *> &tests);
std::string help(const TestFolder &folder, const TestsSnapshot *snapshot);
} // namespace TestFolderLine

// A folder's summary: what runs, then what failed, then what never ran.
TestLast folderLast(const std::vector<const TestRow *> &tests, const std::function<bool(const QUuid &)> &busy);
// A test's summary: running, the batch's current one, queued, its last
// run, never.
TestLast testLast(const TestRow &row, const TestBatchRuns &batches, const std::string &project);

} // namespace quorl
