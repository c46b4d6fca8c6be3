#include "core/scheduled/scheduled_message_store.h"

#include "core/files/file_access.h"
#include "core/json/decoding_error.h"
#include "core/quorl_error.h"

#include <QList>
#include <QString>

#include <algorithm>

namespace quorl {
namespace {

using State = ScheduledMessage::State;

bool isTrimmed(char32_t character)
{
    if ((character >= 0x0A && character <= 0x0D) || character == 0x85)
        return true;
    switch (QChar::category(character)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

bool isBlank(const std::string &text)
{
    const QString string = QString::fromStdString(text);
    for (char32_t character : string.toUcs4()) {
        if (!isTrimmed(character))
            return false;
    }
    return true;
}

std::vector<ScheduledMessage> decodeList(const std::string &content)
{
    const JSONValue document = JSONValue::decode(content);
    if (document.kind() != JSONValue::Kind::array)
        throw DecodingError(DecodingError::Kind::typeMismatch, {}, "Expected an array but found another kind of value.");
    std::vector<ScheduledMessage> messages;
    const JSONValue::Array &elements = document.array();
    for (std::size_t index = 0; index < elements.size(); ++index)
        messages.push_back(decodeScheduledMessage(elements[index], "Index " + std::to_string(index)));
    return messages;
}

std::string encodeList(const std::vector<ScheduledMessage> &messages)
{
    JSONValue document = JSONValue::makeArray();
    for (const ScheduledMessage &message : messages)
        document.append(encodeScheduledMessage(message));
    return document.encode();
}

bool hasState(const ScheduledMessage &message, const QUuid &id, std::initializer_list<State> states)
{
    return message.id == id && std::find(states.begin(), states.end(), message.state) != states.end();
}

std::vector<ScheduledMessage> without(const std::vector<ScheduledMessage> &messages, const QUuid &id)
{
    std::vector<ScheduledMessage> kept;
    std::copy_if(messages.begin(), messages.end(), std::back_inserter(kept),
                 [&](const ScheduledMessage &message) { return message.id != id; });
    return kept;
}

} // namespace

ScheduledMessageStore::ScheduledMessageStore(std::filesystem::path file) : m_file(std::move(file))
{
    std::error_code ignored;
    if (!std::filesystem::exists(std::filesystem::symlink_status(m_file, ignored)))
        return;
    m_messages = decodeList(readWholeFile(m_file));
    const auto dispatching = [](const ScheduledMessage &message) { return message.state == State::dispatching; };
    if (std::none_of(m_messages.begin(), m_messages.end(), dispatching))
        return;
    std::vector<ScheduledMessage> recovered = m_messages;
    for (ScheduledMessage &message : recovered) {
        if (!dispatching(message))
            continue;
        message.state = State::unconfirmed;
        message.error = "The app closed during dispatch. Check the conversation before sending again.";
    }
    write(std::move(recovered));
}

void ScheduledMessageStore::add(const ScheduledMessage &message)
{
    // A Date is always a finite point in time, so only the text can be
    // invalid here.
    if (isBlank(message.text))
        throw QuorlError("Choose a valid time and enter a message.");
    std::vector<ScheduledMessage> messages = m_messages;
    messages.push_back(message);
    write(std::move(messages));
}

bool ScheduledMessageStore::cancel(const QUuid &id)
{
    const bool waiting = std::any_of(m_messages.begin(), m_messages.end(), [&](const ScheduledMessage &message) {
        return hasState(message, id, {State::pending});
    });
    if (!waiting)
        return false;
    write(without(m_messages, id));
    return true;
}

std::vector<ScheduledMessage> ScheduledMessageStore::claimDue(Date now)
{
    std::vector<QUuid> due;
    for (const ScheduledMessage &message : m_messages) {
        if (message.state == State::pending && message.scheduledTime <= now)
            due.push_back(message.id);
    }
    if (due.empty())
        return {};
    const auto isDue = [&](const ScheduledMessage &message) {
        return std::find(due.begin(), due.end(), message.id) != due.end();
    };
    std::vector<ScheduledMessage> messages = m_messages;
    for (ScheduledMessage &message : messages) {
        if (isDue(message))
            message.state = State::dispatching;
    }
    write(std::move(messages));
    std::vector<ScheduledMessage> claimed;
    std::copy_if(m_messages.begin(), m_messages.end(), std::back_inserter(claimed), isDue);
    return claimed;
}

void ScheduledMessageStore::finish(const QUuid &id, std::optional<State> failure, std::optional<std::string> error)
{
    const auto found = std::find_if(m_messages.begin(), m_messages.end(), [&](const ScheduledMessage &message) {
        return hasState(message, id, {State::dispatching});
    });
    if (found == m_messages.end())
        return;
    const auto index = static_cast<std::size_t>(found - m_messages.begin());
    std::vector<ScheduledMessage> messages = m_messages;
    if (failure == State::rejected || failure == State::unconfirmed) {
        messages[index].state = *failure;
        messages[index].error = std::move(error);
    } else {
        messages.erase(messages.begin() + static_cast<std::ptrdiff_t>(index));
    }
    write(std::move(messages));
}

void ScheduledMessageStore::dismissFailure(const QUuid &id)
{
    const bool failed = std::any_of(m_messages.begin(), m_messages.end(), [&](const ScheduledMessage &message) {
        return hasState(message, id, {State::rejected, State::unconfirmed});
    });
    if (failed)
        write(without(m_messages, id));
}

void ScheduledMessageStore::write(std::vector<ScheduledMessage> messages)
{
    std::stable_sort(messages.begin(), messages.end(), [](const ScheduledMessage &lhs, const ScheduledMessage &rhs) {
        if (lhs.scheduledTime != rhs.scheduledTime)
            return lhs.scheduledTime < rhs.scheduledTime;
        return lhs.created < rhs.created;
    });
    writeFileAtomically(m_file, encodeList(messages));
    m_messages = std::move(messages);
}

} // namespace quorl
