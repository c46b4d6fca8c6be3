#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorl {

// Where one test's output of a gate run is and how it ended. A gate run
// keeps its summary, one line per test naming that test's log, in the file
// its record points at; the record itself keeps only the result, so a
// failure's cause is read from the log.
struct TestRunLog {
    // A failed run shows this many of its log's last lines.
    static constexpr int shownLines = 6;

    // The log the gate's summary names for the test; none when the summary
    // is gone or names none (a test counted from another gate, or skipped).
    static std::optional<std::filesystem::path> find(const std::filesystem::path &gateSummary,
                                                     const std::string &testName);
    // The last `shownLines` lines that hold more than blanks, the runner's
    // closing line about the exit status among them; empty when the log
    // cannot be read.
    static std::string lastLines(const std::filesystem::path &log);
};

} // namespace quorl
