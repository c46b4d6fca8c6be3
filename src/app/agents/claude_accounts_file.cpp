#include "app/agents/claude_accounts_file.h"

#include "core/files/state_file.h"
#include "core/json/decoding_error.h"
#include "core/json/state_json.h"
#include "core/time/internet_date.h"

#include <algorithm>
#include <charconv>

namespace quorl {
namespace {

constexpr std::string_view extraPrefix = "account-";

ClaudeAccountSlot decodeSlot(const JSONValue &value, const std::string &path)
{
    if (!value.isObject())
        throw DecodingError(DecodingError::Kind::typeMismatch, path, "Expected an object but found another kind of value.");
    ClaudeAccountSlot slot;
    slot.id = decodeString(value["id"], codingPathAppending(path, "id"));
    if (!ClaudeAccountSlot::isValidID(slot.id))
        throw DecodingError(DecodingError::Kind::dataCorrupted, codingPathAppending(path, "id"),
                            "\"" + slot.id + "\" is not a Claude account slot id; Quorl only makes \"primary\" and "
                            "\"account-\" followed by a number from 2.");
    const JSONValue &limit = value["limitedUntil"];
    if (!limit.isNull()) {
        const std::string text = decodeString(limit, codingPathAppending(path, "limitedUntil"));
        slot.limitedUntil = parseInternetDate(text);
        if (!slot.limitedUntil)
            throw DecodingError(DecodingError::Kind::dataCorrupted, codingPathAppending(path, "limitedUntil"),
                                "Expected an ISO 8601 date without fractional seconds.");
    }
    return slot;
}

} // namespace

const ClaudeAccountSlot ClaudeAccountSlot::primary{ClaudeAccountSlot::primaryID, std::nullopt};

bool ClaudeAccountSlot::isValidID(const std::string &id)
{
    if (id == primaryID)
        return true;
    if (!id.starts_with(extraPrefix))
        return false;
    const std::string_view digits = std::string_view(id).substr(extraPrefix.size());
    if (digits.empty() || digits.size() > 9 || digits.front() == '0')
        return false;
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return error == std::errc() && end == digits.data() + digits.size() && number >= 2;
}

std::optional<std::filesystem::path> ClaudeAccountSlot::folder(const std::filesystem::path &stateDirectory) const
{
    if (isPrimary() || !isValidID(id))
        return std::nullopt;
    return stateDirectory / ClaudeAccountsFile::slotsFolderName / id;
}

std::filesystem::path ClaudeAccountSlot::signInFile(const std::filesystem::path &stateDirectory,
                                                    const std::filesystem::path &toolSignInFile) const
{
    if (const auto own = folder(stateDirectory))
        return *own / ".claude.json";
    return toolSignInFile;
}

ClaudeAccountsFile::ClaudeAccountsFile(std::vector<ClaudeAccountSlot> slots,
                                       std::map<std::string, std::string> conversations)
    : slots(std::move(slots)), conversations(std::move(conversations))
{
    if (!find(ClaudeAccountSlot::primaryID))
        this->slots.insert(this->slots.begin(), ClaudeAccountSlot::primary);
}

const ClaudeAccountSlot *ClaudeAccountsFile::find(const std::string &id) const
{
    const auto found = std::find_if(slots.begin(), slots.end(), [&](const auto &slot) { return slot.id == id; });
    return found == slots.end() ? nullptr : &*found;
}

ClaudeAccountSlot ClaudeAccountsFile::slot(const QUuid &conversation) const
{
    const auto assigned = conversations.find(uppercaseUUID(conversation));
    const std::string id = assigned == conversations.end() ? ClaudeAccountSlot::primaryID : assigned->second;
    const ClaudeAccountSlot *found = find(id);
    return found ? *found : ClaudeAccountSlot::primary;
}

void ClaudeAccountsFile::markLimited(const std::string &id, Date until)
{
    const auto found = std::find_if(slots.begin(), slots.end(), [&](const auto &slot) { return slot.id == id; });
    if (found != slots.end())
        found->limitedUntil = until;
}

std::string ClaudeAccountsFile::nextID() const
{
    for (int number = 2;; ++number) {
        std::string id = std::string(extraPrefix) + std::to_string(number);
        if (!find(id))
            return id;
    }
}

JSONValue ClaudeAccountsFile::encode() const
{
    JSONValue list = JSONValue::makeArray();
    for (const ClaudeAccountSlot &slot : slots) {
        JSONValue object = JSONValue::makeObject({{"id", slot.id}});
        if (slot.limitedUntil)
            object.set("limitedUntil", formatInternetDate(*slot.limitedUntil));
        list.append(object);
    }
    JSONValue assignments = JSONValue::makeObject();
    for (const auto &[conversation, slotID] : conversations)
        assignments.set(conversation, slotID);
    return JSONValue::makeObject({{"slots", list}, {"conversations", assignments}});
}

ClaudeAccountsFile ClaudeAccountsFile::decode(const JSONValue &value)
{
    if (!value.isObject())
        throw DecodingError(DecodingError::Kind::typeMismatch, "", "Expected an object but found another kind of value.");
    std::vector<ClaudeAccountSlot> slots;
    const JSONValue &list = value["slots"];
    if (!list.isNull()) {
        if (list.kind() != JSONValue::Kind::array)
            throw DecodingError(DecodingError::Kind::typeMismatch, "slots", "Expected an array but found another kind of value.");
        for (std::size_t index = 0; index < list.array().size(); ++index)
            slots.push_back(decodeSlot(list.array()[index], "slots." + std::to_string(index)));
    }
    std::map<std::string, std::string> assignments;
    const JSONValue &conversations = value["conversations"];
    if (!conversations.isNull()) {
        const JSONValue::Object *members = conversations.objectMembers();
        if (!members)
            throw DecodingError(DecodingError::Kind::typeMismatch, "conversations",
                                "Expected an object but found another kind of value.");
        for (const auto &[conversation, slotID] : *members)
            assignments[conversation] = decodeString(slotID, codingPathAppending("conversations", conversation));
    }
    return ClaudeAccountsFile(std::move(slots), std::move(assignments));
}

std::optional<ClaudeAccountsFile> ClaudeAccountsFile::read(const std::filesystem::path &directory)
{
    const auto text = readStateFile(directory / fileName);
    if (!text)
        return std::nullopt;
    return decode(JSONValue::decode(*text));
}

void ClaudeAccountsFile::write(const std::filesystem::path &directory) const
{
    writeStateFile(directory / fileName, prettyStateJSON(encode()));
}

} // namespace quorl
