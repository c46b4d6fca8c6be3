#include "conversations/conversation_local_store.h"

#include "core/files/state_file.h"
#include "core/json/decoding_error.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"

namespace quorl {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t attachmentLimit = conversationAttachmentLimit;

JSONValue encodeStored(const StoredComposerAttachment &stored)
{
    return JSONValue::makeObject(
        {{"id", stored.id}, {"name", stored.name}, {"mediaType", stored.mediaType}, {"filename", stored.filename}});
}

std::vector<StoredComposerAttachment> decodeStoredList(const JSONValue &object, const std::string &key,
                                                       const std::string &path)
{
    const JSONValue &list = object[key];
    const std::string at = codingPathAppending(path, key);
    if (list.kind() != JSONValue::Kind::array)
        throw DecodingError(DecodingError::Kind::typeMismatch, at, "Expected an array but found another kind of value.");
    std::vector<StoredComposerAttachment> result;
    for (std::size_t index = 0; index < list.array().size(); ++index) {
        const JSONValue &entry = list.array()[index];
        const std::string entryPath = at + "." + std::to_string(index);
        requireObject(entry, entryPath);
        result.push_back({requiredString(entry, "id", entryPath), requiredString(entry, "name", entryPath),
                          requiredString(entry, "mediaType", entryPath), requiredString(entry, "filename", entryPath)});
    }
    return result;
}

JSONValue encodeStoredList(const std::vector<StoredComposerAttachment> &list)
{
    JSONValue result = JSONValue::makeArray();
    for (const auto &stored : list)
        result.append(encodeStored(stored));
    return result;
}

void requireVersion(const JSONValue &document, std::string_view kind)
{
    const JSONValue &version = document["version"];
    if (version.isNull())
        throw DecodingError(DecodingError::Kind::valueNotFound, "version", "No value found for a required key.");
    const std::optional<std::int64_t> number = version.integer();
    if (number != 1)
        throw QuorlError(savedFormatRefusal(kind, number));
}

OutgoingMessage decodeMessage(const JSONValue &value, const std::string &path)
{
    requireObject(value, path);
    OutgoingMessage message;
    message.id = requiredString(value, "id", path);
    message.text = requiredString(value, "text", path);
    const std::string state = requiredString(value, "state", path);
    const auto known = outgoingStateFromRawValue(state);
    if (!known)
        throw DecodingError(DecodingError::Kind::dataCorrupted, codingPathAppending(path, "state"),
                            "\"" + state + "\" is not a delivery state.");
    message.state = *known;
    message.sender = optionalString(value, "sender", path);
    return message;
}

QuorlSenders decodeQuorlSenders(const JSONValue &list)
{
    if (list.kind() != JSONValue::Kind::array)
        throw DecodingError(DecodingError::Kind::typeMismatch, "quorlSenders",
                            "Expected an array but found another kind of value.");
    QuorlSenders result;
    for (std::size_t index = 0; index < list.array().size(); ++index) {
        const JSONValue &entry = list.array()[index];
        const std::string path = "quorlSenders." + std::to_string(index);
        requireObject(entry, path);
        result.push_back({requiredString(entry, "id", path), requiredString(entry, "sender", path)});
    }
    return result;
}

JSONValue encodeQuorlSenders(const QuorlSenders &senders)
{
    JSONValue result = JSONValue::makeArray();
    for (const QuorlSender &message : senders)
        result.append(JSONValue::makeObject({{"id", message.messageID}, {"sender", message.sender}}));
    return result;
}

fs::path resolved(const fs::path &path)
{
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    return (error ? path : canonical).lexically_normal();
}

} // namespace

std::string savedFormatRefusal(std::string_view kind, std::optional<std::int64_t> version)
{
    const std::string what(kind);
    if (version && *version > 1)
        return "This " + what + " was saved by a newer native app.";
    if (version)
        return "This " + what + " file has format version " + std::to_string(*version)
            + ", which no native app writes, so it was not read.";
    return "This " + what + " file's format version is not a whole number, so it was not read.";
}

std::vector<ProjectWindowState> NativeWorkspaceState::windows() const
{
    if (!projects.empty() || !project)
        return projects;
    return {{*project, section, selection, std::nullopt}};
}

fs::path ConversationLocalStore::draftFile(const QUuid &conversation) const
{
    return m_directory / "Composers" / (uppercaseUUID(conversation) + ".json");
}

std::optional<ConversationLocalState> ConversationLocalStore::read(const QUuid &conversation) const
{
    const auto text = readStateFile(draftFile(conversation));
    if (!text)
        return std::nullopt;
    const JSONValue document = JSONValue::decode(*text);
    requireObject(document, "");
    requireVersion(document, "draft");
    ConversationLocalState state;
    state.draft = requiredString(document, "draft", "");
    state.attachments = decodeStoredList(document, "attachments", "");
    state.model = requiredString(document, "model", "");
    state.effort = requiredString(document, "effort", "");
    state.permissionMode = requiredString(document, "permissionMode", "");
    const JSONValue &pending = document["pending"];
    if (pending.kind() != JSONValue::Kind::array)
        throw DecodingError(DecodingError::Kind::typeMismatch, "pending", "Expected an array but found another kind of value.");
    for (std::size_t index = 0; index < pending.array().size(); ++index) {
        const JSONValue &input = pending.array()[index];
        const std::string path = "pending." + std::to_string(index);
        requireObject(input, path);
        state.pending.push_back({decodeMessage(input["message"], path + ".message"), decodeStoredList(input, "attachments", path)});
    }
    state.historyReloadRequired = optionalBool(document, "historyReloadRequired", "").value_or(false);
    if (!document["contextSnapshot"].isNull())
        state.contextSnapshot = ContextSnapshot::decode(document["contextSnapshot"], "contextSnapshot");
    if (!document["codexUsage"].isNull())
        state.codexUsage = CodexUsage::decode(document["codexUsage"], "codexUsage");
    if (!document["promptCache"].isNull())
        state.promptCache = PromptCacheState::decode(document["promptCache"], "promptCache");
    if (!document["quorlSenders"].isNull())
        state.quorlSenders = decodeQuorlSenders(document["quorlSenders"]);
    return state;
}

void ConversationLocalStore::write(const QUuid &conversation, const ConversationLocalState &state) const
{
    JSONValue pending = JSONValue::makeArray();
    for (const auto &input : state.pending) {
        JSONValue message = JSONValue::makeObject({{"id", input.message.id},
                                                   {"text", input.message.text},
                                                   {"state", rawValue(input.message.state)}});
        if (input.message.sender)
            message.set("sender", *input.message.sender);
        pending.append(JSONValue::makeObject({{"message", message}, {"attachments", encodeStoredList(input.attachments)}}));
    }
    JSONValue document = JSONValue::makeObject({
        {"version", 1},
        {"draft", state.draft},
        {"attachments", encodeStoredList(state.attachments)},
        {"model", state.model},
        {"effort", state.effort},
        {"permissionMode", state.permissionMode},
        {"pending", pending},
        {"historyReloadRequired", state.historyReloadRequired},
    });
    if (state.contextSnapshot)
        document.set("contextSnapshot", state.contextSnapshot->encode());
    if (state.codexUsage)
        document.set("codexUsage", state.codexUsage->encode());
    if (state.promptCache)
        document.set("promptCache", state.promptCache->encode());
    if (!state.quorlSenders.empty())
        document.set("quorlSenders", encodeQuorlSenders(state.quorlSenders));
    writeStateFile(draftFile(conversation), document.encode());
}

std::optional<NativeWorkspaceState> ConversationLocalStore::readWorkspace() const
{
    const auto text = readStateFile(workspaceFile());
    if (!text)
        return std::nullopt;
    const JSONValue document = JSONValue::decode(*text);
    requireObject(document, "");
    requireVersion(document, "workspace");
    NativeWorkspaceState state;
    state.section = optionalString(document, "section", "");
    state.project = optionalString(document, "project", "");
    state.selection = optionalUUID(document, "selection", "");
    state.provider = requiredString(document, "provider", "");
    for (std::size_t index = 0; index < document["projects"].array().size(); ++index) {
        const JSONValue &window = document["projects"].array()[index];
        const std::string path = "projects." + std::to_string(index);
        requireObject(window, path);
        ProjectWindowState entry{requiredString(window, "project", path), optionalString(window, "section", path),
                                 optionalUUID(window, "selection", path), std::nullopt};
        const JSONValue &frame = window["frame"];
        if (frame.array().size() == 2 && frame.array()[0].array().size() == 2 && frame.array()[1].array().size() == 2)
            entry.frame = std::array<double, 4>{frame.array()[0].array()[0].number().value_or(0),
                                                frame.array()[0].array()[1].number().value_or(0),
                                                frame.array()[1].array()[0].number().value_or(0),
                                                frame.array()[1].array()[1].number().value_or(0)};
        state.projects.push_back(std::move(entry));
    }
    return state;
}

void ConversationLocalStore::writeWorkspace(const NativeWorkspaceState &state) const
{
    JSONValue projects = JSONValue::makeArray();
    for (const auto &window : state.projects) {
        JSONValue entry = JSONValue::makeObject({{"project", window.project}});
        if (window.section)
            entry.set("section", *window.section);
        if (window.selection)
            entry.set("selection", uppercaseUUID(*window.selection));
        if (const auto &frame = window.frame)
            entry.set("frame", JSONValue::makeArray({JSONValue::makeArray({(*frame)[0], (*frame)[1]}),
                                                     JSONValue::makeArray({(*frame)[2], (*frame)[3]})}));
        projects.append(entry);
    }
    JSONValue document = JSONValue::makeObject({{"version", 1}, {"provider", state.provider}, {"projects", projects}});
    if (state.section)
        document.set("section", *state.section);
    if (state.project)
        document.set("project", *state.project);
    if (state.selection)
        document.set("selection", uppercaseUUID(*state.selection));
    writeStateFile(workspaceFile(), document.encode());
}

StoredComposerAttachment storedAttachment(const ConversationAttachment &attachment, const fs::path &attachmentsDirectory)
{
    if (!attachment.path)
        throw QuorlError("The attachment has no saved copy: " + attachment.name);
    const fs::path file = resolved(*attachment.path);
    if (file.parent_path() != resolved(attachmentsDirectory))
        throw QuorlError("The attachment is outside native storage: " + attachment.name);
    return {attachment.id, attachment.name, attachment.mediaType, file.filename().string()};
}

ConversationAttachment loadAttachment(const StoredComposerAttachment &stored, const fs::path &attachmentsDirectory)
{
    if (stored.filename.empty() || stored.filename == "." || stored.filename == ".."
        || stored.filename.find('/') != std::string::npos)
        throw QuorlError("Invalid saved attachment path.");
    const fs::path root = resolved(attachmentsDirectory);
    const fs::path file = resolved(root / stored.filename);
    if (file.parent_path() != root)
        throw QuorlError("Saved attachment leaves native storage.");
    std::error_code error;
    if (!fs::is_regular_file(file, error) || fs::file_size(file, error) > attachmentLimit || error)
        throw QuorlError("Saved attachment is unavailable or too large.");
    // One byte past the limit at most: a file that grew since its size was
    // asked is refused without being read whole.
    const std::string bytes = readFileUpToOrSay(file, attachmentLimit + 1, file);
    if (bytes.size() > attachmentLimit)
        throw QuorlError("Saved attachment is too large.");
    return {stored.id, stored.name, stored.mediaType, QByteArray::fromStdString(bytes), file};
}

} // namespace quorl
