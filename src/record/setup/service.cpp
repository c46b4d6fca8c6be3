#include "record/setup/service.h"

#include "core/quorl_error.h"
#include "record/types/check.h"
#include "record/row.h"

#include <limits>
#include <string_view>

namespace quorl {
namespace {

constexpr std::string_view enDash = "\u2013";
constexpr std::int64_t longestRange = 999;

// Cuts at every one of `separators`, dropping the empty pieces.
std::vector<std::string_view> splitOnAny(std::string_view text, std::initializer_list<std::string_view> separators)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t width = 0;
        for (const std::string_view separator : separators)
            if (text.substr(at).starts_with(separator))
                width = separator.size();
        if (width == 0) {
            ++at;
            continue;
        }
        if (at > start)
            pieces.push_back(text.substr(start, at - start));
        at += width;
        start = at;
    }
    if (text.size() > start)
        pieces.push_back(text.substr(start));
    return pieces;
}

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::optional<std::int64_t> readNumber(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

void addPiece(std::string_view piece, std::vector<std::int64_t> &numbers)
{
    std::vector<std::int64_t> readable;
    for (const std::string_view part : splitOnAny(piece, {"-", enDash})) {
        const std::string_view bare = trimmed(part);
        if (bare.empty())
            continue;
        if (const auto number = readNumber(bare))
            readable.push_back(*number);
    }
    if (readable.size() == 1) {
        numbers.push_back(readable[0]);
        return;
    }
    if (readable.size() != 2)
        return;
    const std::int64_t first = readable[0];
    const std::int64_t last = readable[1];
    if (last < first || last - first > longestRange)
        return;
    for (std::int64_t offset = 0; offset <= last - first; ++offset)
        numbers.push_back(first + offset);
}

Columns encodeService(const Service &service)
{
    return {
        {"conversation_id", sqlUUID(service.conversationID)},
        {"environment_id", sqlUUID(service.environmentID)},
        {"name", SQLValue(service.name)},
        {"command", SQLValue(service.command)},
        {"cwd", SQLValue(service.cwd)},
        {"ports", sqlText(service.ports)},
        {"url", sqlText(service.url)},
        {"pid", sqlInteger(service.pid)},
        {"stop_command", sqlText(service.stopCommand)},
        {"log_path", sqlText(service.logPath)},
        {"started_at", sqlDate(service.startedAt)},
        {"stopped_at", sqlDate(service.stoppedAt)},
    };
}

Service decodeService(const Row &row)
{
    const auto conversationID = row.optionalUUID("conversation_id");
    const auto environmentID = row.optionalUUID("environment_id");
    std::string name = row.text("name");
    std::string command = row.text("command");
    std::string cwd = row.text("cwd");
    auto ports = row.optionalText("ports");
    auto url = row.optionalText("url");
    const auto pid = row.optionalInteger("pid");
    auto stopCommand = row.optionalText("stop_command");
    auto logPath = row.optionalText("log_path");
    const Date startedAt = row.date("started_at");
    const auto stoppedAt = row.optionalDate("stopped_at");
    return row.stamped(Service(conversationID, environmentID, std::move(name), std::move(command), std::move(cwd),
                               std::move(ports), std::move(url), pid, std::move(stopCommand), std::move(logPath),
                               startedAt, stoppedAt));
}

void validateService(const Service &service)
{
    Check::notBlank(service.name, "A service's name");
    Check::notBlank(service.command, "A service's command");
    Check::notBlank(service.cwd, "A service's directory");
    Check::oneLine(service.name, "A service's name");
    if (service.pid && *service.pid < 1)
        throw QuorlError("A service's pid is positive.");
    if (service.ports && service.portNumbers().empty())
        throw QuorlError("A service's ports name port numbers, such as 3000 or 3000-3009.");
}

} // namespace

Service::Service(const std::optional<QUuid> &conversationID,
                 const std::optional<QUuid> &environmentID,
                 std::string name,
                 std::string command,
                 std::string cwd,
                 std::optional<std::string> ports,
                 std::optional<std::string> url,
                 std::optional<std::int64_t> pid,
                 std::optional<std::string> stopCommand,
                 std::optional<std::string> logPath,
                 Date startedAt,
                 const std::optional<Date> &stoppedAt)
    : conversationID(conversationID),
      environmentID(environmentID),
      name(std::move(name)),
      command(std::move(command)),
      cwd(std::move(cwd)),
      ports(std::move(ports)),
      url(std::move(url)),
      pid(pid),
      stopCommand(std::move(stopCommand)),
      logPath(std::move(logPath)),
      startedAt(startedAt),
      stoppedAt(stoppedAt)
{
}

std::vector<std::int64_t> Service::portNumbers(const std::optional<std::string> &ports)
{
    if (!ports)
        return {};
    std::vector<std::int64_t> numbers;
    for (const std::string_view piece : splitOnAny(*ports, {",", " "}))
        addPiece(piece, numbers);
    std::erase_if(numbers, [](std::int64_t port) { return port < 1 || port > 65535; });
    return numbers;
}

const RecordSchema<Service> Service::schema{"services", encodeService, decodeService, validateService};

} // namespace quorl
