#include "lifecycle/models/test_run_log.h"

#include "core/text/utf8_text.h"

#include <deque>
#include <fstream>
#include <sstream>
#include <string_view>

namespace quorl {

namespace {

// Enough for the last lines of any chatty test; the rest is in the log.
constexpr std::streamoff tailBytes = 16 * 1024;
// The summary holds one short line per test.
constexpr std::streamoff summaryLimit = 4 * 1024 * 1024;

std::string tailOf(const std::filesystem::path &file, std::streamoff limit)
{
    std::ifstream stream(file, std::ios::binary | std::ios::ate);
    if (!stream)
        return {};
    const std::streamoff size = stream.tellg();
    const std::streamoff start = size > limit ? size - limit : 0;
    stream.seekg(start);
    std::string bytes(static_cast<std::size_t>(size - start), '\0');
    stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(stream.gcount()));
    return bytes;
}

bool blank(std::string_view line)
{
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

} // namespace

std::optional<std::filesystem::path> TestRunLog::find(const std::filesystem::path &gateSummary,
                                                      const std::string &testName)
{
    std::istringstream lines(tailOf(gateSummary, summaryLimit));
    std::string line;
    // "<result>\t<duration>\t<test name>\t<log or note>", after the title.
    while (std::getline(lines, line)) {
        const std::size_t first = line.find('\t');
        const std::size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos || line.compare(second + 1, testName.size(), testName) != 0)
            continue;
        const std::size_t nameEnd = second + 1 + testName.size();
        if (nameEnd >= line.size() || line[nameEnd] != '\t')
            continue;
        const std::filesystem::path log(line.substr(nameEnd + 1));
        if (log.is_absolute())
            return log;
    }
    return std::nullopt;
}

std::string TestRunLog::lastLines(const std::filesystem::path &log)
{
    std::istringstream lines(replacingInvalidUTF8(tailOf(log, tailBytes)));
    std::deque<std::string> kept;
    std::string line;
    while (std::getline(lines, line)) {
        if (blank(line))
            continue;
        kept.push_back(line);
        if (kept.size() > static_cast<std::size_t>(shownLines))
            kept.pop_front();
    }
    std::string text;
    for (const std::string &each : kept)
        text += (text.empty() ? "" : "\n") + each;
    return text;
}

} // namespace quorl
