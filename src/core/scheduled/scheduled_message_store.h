#pragma once

#include "core/scheduled/scheduled_message.h"

#include <filesystem>
#include <vector>

namespace quorl {

inline constexpr const char *scheduledMessagesFileName = "scheduled-messages.json";

// The scheduled messages, kept in one JSON file so they survive a restart.
// A message is handed out for sending at most once: it is recorded as
// dispatching in the file before it is handed out, and one still
// dispatching when the application stopped comes back unconfirmed for the
// person to check, never sent again by itself.
//
// Every change writes the whole sorted list atomically first and only then
// replaces `messages()`, so a failed write leaves both as they were. Used
// from the main thread only.
class ScheduledMessageStore {
public:
    // Loads the file when there is one and turns dispatching messages into
    // unconfirmed ones, writing that back. Throws the platform's reading,
    // decoding or writing error.
    explicit ScheduledMessageStore(std::filesystem::path file);

    // In file order after loading; after any change ordered by scheduled
    // time, then creation time, then earlier order.
    const std::vector<ScheduledMessage> &messages() const { return m_messages; }

    // Throws QuorlError for a blank text.
    void add(const ScheduledMessage &message);
    // True when a pending message with this id was removed.
    bool cancel(const QUuid &id);
    // Marks every pending message due at `now` as dispatching and returns
    // them, earliest first.
    std::vector<ScheduledMessage> claimDue(Date now);
    // Ends a dispatching message: removed without a failure (it was sent),
    // kept with the failure's state and error when that is rejected or
    // unconfirmed. Anything else about the id does nothing.
    void finish(const QUuid &id, std::optional<ScheduledMessage::State> failure, std::optional<std::string> error);
    // Removes a rejected or unconfirmed message.
    void dismissFailure(const QUuid &id);

private:
    void write(std::vector<ScheduledMessage> messages);

    std::filesystem::path m_file;
    std::vector<ScheduledMessage> m_messages;
};

} // namespace quorl
