#include "app/diagnostics_file.h"

#include "core/files/file_access.h"
#include "core/files/folder_modes.h"
#include "core/json/json_value.h"
#include "core/processes/file_descriptor.h"

#include <QDateTime>
#include <QStringDecoder>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl {

namespace fs = std::filesystem;

namespace {

// The whole file when it can be read and is UTF-8; a file that is neither
// contributes nothing to the tail.
std::optional<std::string> diagnosticsReadText(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::vector<std::string> diagnosticsLinesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

[[noreturn]] void diagnosticsFail(const char *what, const fs::path &file)
{
    throw fs::filesystem_error(what, file, std::make_error_code(std::errc::io_error));
}

} // namespace

std::string DiagnosticsFile::stamp(Date at, bool milliseconds)
{
    const auto count = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(count, Qt::UTC)
        .toString(milliseconds ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz") : QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
        .toStdString();
}

fs::path DiagnosticsFile::current() const
{
    return directory / "quorl.jsonl";
}

fs::path DiagnosticsFile::older(int number) const
{
    return directory / ("quorl." + std::to_string(number) + ".jsonl");
}

void DiagnosticsFile::append(const std::string &line) const
{
    makeFolders(directory);
    const std::string bytes = line + '\n';
    std::error_code sizeError;
    const std::uintmax_t size = fs::file_size(current(), sizeError);
    const bool rotating = !sizeError && size + bytes.size() > maxBytes;
    if (rotating)
        rotate();
    const FileDescriptor out(::open(current().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    if (out.get() < 0)
        diagnosticsFail("The log file could not be opened", current());
    if (sizeError || rotating)
        keepNoMoreOpenThanItsFolder(current());
    struct stat opened {};
    if (::fstat(out.get(), &opened) != 0)
        diagnosticsFail("The log file could not be written", current());
    if (!writeAllOf(out.get(), bytes)) {
        // A full disk takes part of a line: what got in is cut off again, so
        // the next line starts a line of its own instead of ending this one.
        [[maybe_unused]] const int cut = ::ftruncate(out.get(), opened.st_size);
        diagnosticsFail("The log file could not be written", current());
    }
}

void DiagnosticsFile::rotate() const
{
    if (fs::exists(older(keep)))
        fs::remove(older(keep));
    for (int number = keep - 1; number >= 1; --number) {
        if (fs::exists(older(number)))
            fs::rename(older(number), older(number + 1));
    }
    if (fs::exists(current()))
        fs::rename(current(), older(1));
}

std::vector<fs::path> DiagnosticsFile::files() const
{
    std::vector<fs::path> found;
    std::error_code error;
    for (int number = keep; number >= 1; --number) {
        if (fs::exists(older(number), error))
            found.push_back(older(number));
    }
    if (fs::exists(current(), error))
        found.push_back(current());
    return found;
}

std::vector<std::string> DiagnosticsFile::tail(std::size_t count) const
{
    std::vector<std::string> collected;
    const std::vector<fs::path> existing = files();
    for (auto file = existing.rbegin(); file != existing.rend() && collected.size() < count; ++file) {
        const std::optional<std::string> text = diagnosticsReadText(*file);
        if (!text)
            continue;
        std::vector<std::string> lines = diagnosticsLinesOf(*text);
        collected.insert(collected.begin(), std::make_move_iterator(lines.begin()),
                         std::make_move_iterator(lines.end()));
    }
    const std::size_t first = collected.size() > count ? collected.size() - count : 0;
    std::vector<std::string> rendered;
    rendered.reserve(collected.size() - first);
    for (std::size_t index = first; index < collected.size(); ++index)
        rendered.push_back(render(collected[index]));
    return rendered;
}

std::string DiagnosticsFile::line(Date at, std::string_view category, std::string_view message)
{
    try {
        return JSONValue::makeObject(
                   {{"at", stamp(at, true)}, {"category", category}, {"message", message}})
            .encode();
    } catch (const JSONError &) {
        return {};
    }
}

std::string DiagnosticsFile::render(std::string_view stored)
{
    try {
        const JSONValue entry = JSONValue::decode(stored);
        const std::optional<std::string> at = entry["at"].string();
        const std::optional<std::string> message = entry["message"].string();
        if (!entry.isObject() || !at || !message)
            return std::string(stored);
        return *at + " [" + entry["category"].string().value_or("app") + "] " + *message;
    } catch (const JSONError &) {
        return std::string(stored);
    }
}

} // namespace quorl
