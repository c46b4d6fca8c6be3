#pragma once

#include "governance/coverage/coverage_scanner.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quorl {

// Measuring in two steps, so that the matcher can classify a scan's files
// while their lines are counted: first which listed paths are files of the
// scan and their sizes, then their lines.
struct InspectedFiles {
    // The files in listing order, each with its size and 0 lines; `unread`
    // counts the ones too large to read.
    CoverageScanner::Measured measured;
    // Per file, the real path its lines are read from, no link on it;
    // empty for a file that is not read.
    std::vector<std::string> readFrom;
};

// `folder` is resolved already.
InspectedFiles inspectFiles(const std::filesystem::path &folder, const std::vector<std::string> &paths);
// Fills in the lines of the inspected files and counts the ones that could
// not be read or are binary.
void countLines(InspectedFiles &inspected);

} // namespace quorl
