#pragma once

#include "record/types/input.h"
#include "record/types/option_draft.h"
#include "record/types/show.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class StoreSession;

// A show as recorded, with the input it opened for the person.
struct RecordedShow {
    Show show;
    Input input;
};

// Puts a story, or one subtask of it, before the person: the show, its
// options, its show_recorded event and a look, or a direction for a
// prototype subtask or an item that is not a story. One part of a story
// waits for one verdict at a time.
RecordedShow recordShow(StoreSession &session, const QUuid &storyID, const std::optional<QUuid> &subtaskID,
                        const QUuid &surfaceID, const QUuid &conversationID, const std::string &commit,
                        const std::string &whatToCheck, const std::optional<std::string> &address,
                        const std::vector<OptionDraft> &options, std::optional<std::int64_t> minutes,
                        const std::optional<QUuid> &holdsUp);
// Keeps the latest install result of a show; no event.
Show recordInstall(StoreSession &session, const QUuid &showID, InstallResult result);

// Gives a show its verdict inside the caller's transaction, answering the
// show's oldest open input with the same verdict and the note. A verdict
// that signs off goes on to settle the story's stages.
Show judgeRow(StoreSession &session, const QUuid &showID, ShowVerdict verdict, const std::optional<std::string> &note);

// As judgeRow for the show that `input` is about, answering exactly that
// input: the person's answer decides the input they answered, whichever
// other inputs about the show are open.
Show judgeInputRow(StoreSession &session, const Input &input, ShowVerdict verdict,
                   const std::optional<std::string> &note);

// judgeRow, each in a transaction of its own.
Show judge(StoreSession &session, const QUuid &showID, ShowVerdict verdict, const std::optional<std::string> &note);
Show approve(StoreSession &session, const QUuid &showID, const std::optional<std::string> &note);
Show sendBackShow(StoreSession &session, const QUuid &showID, const std::string &note);

// The developer asks for another look at a signed-off show that is still
// the latest of its part: the stage its sign-off completed is voided and a
// new show with a new input takes its place.
RecordedShow reopenSignoff(StoreSession &session, const QUuid &showID, const std::string &whatChanged,
                           const std::string &why, const std::string &commit, const QUuid &by,
                           std::optional<std::int64_t> minutes);

} // namespace quorl
