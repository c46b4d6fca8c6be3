#include "project/project_queue_settings.h"

#include "core/quorl_error.h"
#include "project/ordered_json.h"
#include "record/vocabulary/text_trimming.h"

#include <charconv>
#include <cstdio>

namespace quorl {

namespace fs = std::filesystem;

std::optional<std::string> ProjectQueueSettings::settingText(const OrderedJSON *value, const std::string &name)
{
    if (!value || value->kind() == OrderedJSON::Kind::null)
        return std::nullopt;
    if (value->kind() != OrderedJSON::Kind::string)
        throw QuorlError("The project's " + name + " setting must be text.");
    std::string trimmed = trimmedOfWhitespaceAndLineBreaks(value->text());
    if (trimmed.empty())
        return std::nullopt;
    return trimmed;
}

namespace {

std::optional<std::int64_t> wholeNumber(const OrderedJSON *value, const std::string &key)
{
    if (!value || value->kind() == OrderedJSON::Kind::null)
        return std::nullopt;
    const std::string &text = value->text();
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (value->kind() != OrderedJSON::Kind::number || error != std::errc() || end != text.data() + text.size()
        || number < 0)
        throw QuorlError("The project's quorl." + key + " setting must be a whole number.");
    return number;
}

bool isBlank(const std::optional<std::string> &text)
{
    return !text || trimmedOfWhitespaceAndLineBreaks(*text).empty();
}

// A signed decimal integer in [0, maximum], or none.
std::optional<int> clockPart(std::string_view text, int maximum)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || negative))
        text.remove_prefix(1);
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        value = value * 10 + (digit - '0');
    }
    // Zero is the one value a minus sign leaves within range.
    if (value > maximum || (negative && value != 0))
        return std::nullopt;
    return value;
}

void setText(OrderedJSON &object, const char *key, const std::optional<std::string> &text)
{
    object.set(key, isBlank(text) ? std::nullopt : std::optional(OrderedJSON::string(*text)));
}

} // namespace

OrderedJSON ProjectQueueSettings::quorlObject(const OrderedJSON &document)
{
    const OrderedJSON *quorl = document["quorl"];
    if (!quorl)
        return OrderedJSON::object();
    if (!quorl->isObject())
        throw QuorlError("The project's quorl settings must be an object.");
    return *quorl;
}

void ProjectQueueSettings::setQuorlObject(OrderedJSON &document, OrderedJSON quorl)
{
    const bool empty = quorl.members().empty();
    document.set("quorl", empty ? std::nullopt : std::optional(std::move(quorl)));
}

ProjectQueueSettings ProjectQueueSettings::load(const fs::path &project)
{
    return fromDocument(ProjectQueueSettings::document(project));
}

ProjectQueueSettings ProjectQueueSettings::fromDocument(const OrderedJSON &document)
{
    const OrderedJSON quorl = quorlObject(document);
    ProjectQueueSettings settings;
    settings.tonightAt = settingText(quorl["tonightAt"], "quorl.tonightAt");
    if (settings.tonightAt && !clock(*settings.tonightAt))
        throw QuorlError("The project's quorl.tonightAt setting must be a time like 22:00, not \u2018"
                         + *settings.tonightAt + "\u2019.");
    settings.diskFloorGB = wholeNumber(quorl["diskFloorGB"], "diskFloorGB");
    settings.setupCommand = settingText(quorl["setupCommand"], "quorl.setupCommand");
    settings.stopCommand = settingText(quorl["stopCommand"], "quorl.stopCommand");
    settings.worktreeDirectory = settingText(document["worktreeDirectory"], "worktreeDirectory");
    return settings;
}

void ProjectQueueSettings::save(const fs::path &project, const ProjectQueueSettings &previous) const
{
    edit(project, [&](OrderedJSON &document) { applyTo(document, previous); });
}

void ProjectQueueSettings::applyTo(OrderedJSON &document, const ProjectQueueSettings &previous) const
{
    const std::optional<std::string> tonight = normalisedTonight(tonightAt);
    OrderedJSON quorl = quorlObject(document);
    if (diskFloorGB && diskFloorGB != previous.diskFloorGB)
        quorl.set("diskFloorGB", OrderedJSON::number(std::to_string(*diskFloorGB)));
    else if (!diskFloorGB && previous.diskFloorGB)
        quorl.set("diskFloorGB", std::nullopt);
    if (setupCommand != previous.setupCommand)
        setText(quorl, "setupCommand", setupCommand);
    if (stopCommand != previous.stopCommand)
        setText(quorl, "stopCommand", stopCommand);
    if (tonight && tonight != previous.tonightAt)
        quorl.set("tonightAt", OrderedJSON::string(*tonight));
    else if (!tonight && previous.tonightAt)
        quorl.set("tonightAt", std::nullopt);
    setQuorlObject(document, std::move(quorl));
    if (worktreeDirectory != previous.worktreeDirectory)
        setText(document, "worktreeDirectory", worktreeDirectory);
}

std::optional<ProjectQueueSettings::Clock> ProjectQueueSettings::clock(std::string_view text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos)
        return std::nullopt;
    const std::string_view minutePart = text.substr(colon + 1);
    if (minutePart.size() != 2)
        return std::nullopt;
    const std::optional<int> hour = clockPart(text.substr(0, colon), 23);
    const std::optional<int> minute = clockPart(minutePart, 59);
    if (!hour || !minute)
        return std::nullopt;
    return Clock{*hour, *minute};
}

std::optional<std::string> ProjectQueueSettings::normalisedTonight(const std::optional<std::string> &text)
{
    if (isBlank(text))
        return std::nullopt;
    const std::string trimmed = trimmedOfWhitespaceAndLineBreaks(*text);
    const std::optional<Clock> time = clock(trimmed);
    if (!time)
        throw QuorlError("Tonight must be a time like 22:00, not \u2018" + trimmed + "\u2019.");
    char twoDigits[8];
    std::snprintf(twoDigits, sizeof twoDigits, "%02d:%02d", time->hour, time->minute);
    return std::string(twoDigits);
}

} // namespace quorl
