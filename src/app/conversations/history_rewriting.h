#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorl {

class AppModel;
class ConversationRuntime;
struct TranscriptCheckpoint;

// What the fork and roll-back actions exchange with the agent back-ends to
// rewrite a conversation's saved history, and the checks each reply must
// pass before it is believed. Each operation starts the back-end when it
// does not run, sends one request at a time and retries nothing; a reply
// that does not confirm throws QuorlError and changes nothing. The actions
// keep their own checks and records and reload the history afterwards.
struct HistoryRewriting {
    // Copies the conversation's saved history into a new session, up to
    // and including the message or turn of `through` when given, else
    // whole; gives the new session's id. Codex first requires a
    // subscription sign-in. `beforeRequest`, when given, runs once the
    // back-end is up and the account checked, just before the request, and
    // throws to stop the fork when the conversation changed meanwhile.
    static QCoro::Task<std::string> fork(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                                         std::optional<std::string> through,
                                         std::function<void()> beforeRequest = {});
    // Drops a Claude conversation's messages after `upToMessageID` (the
    // message before the chosen one); gives the session the conversation
    // continues on.
    static QCoro::Task<std::string> rollback(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                                             std::string upToMessageID);
    // Removes the chosen Codex turn and every later one. The reload marker
    // is saved before the revert is asked for, so a restart at any point
    // after finds it. A refused revert takes its marks back; an outcome
    // that cannot be known empties the transcript and keeps the marker, so
    // nothing is sent until a reload shows what the thread holds. Throws in
    // both cases. `stillChosen`, when given, says after each reading of
    // the thread whether the choice still describes the conversation;
    // without it the chosen turn need only still be shown.
    static QCoro::Task<void> revert(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                                    TranscriptCheckpoint chosen, std::function<bool()> stillChosen = {});
};

} // namespace quorl
