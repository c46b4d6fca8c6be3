#pragma once

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

class AppModel;
class ConversationRuntime;

// Reads everything the conversation's back-end saved, turns it into
// transcript entries with their checkpoints and shows them unless the
// answer came too late: a load is dropped when the conversation works,
// its session changed, or its transcript or history moved meanwhile. An
// automatic load never hides live entries the saved history lacks; an
// explicit one (the person asked, or a history change must show at once)
// replaces the transcript whatever it holds and may empty it. Throws the
// request's or the reply check's error after recording it in the
// conversation's history issue; a failed load never changes the transcript.
QCoro::Task<void> loadHistory(AppModel &model, std::shared_ptr<ConversationRuntime> runtime, bool explicitReload);

} // namespace quorl
