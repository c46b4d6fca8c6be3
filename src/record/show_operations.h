#pragma once

#include "record/input.h"
#include "record/show.h"

#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

class StoreSession;

// Gives a show its verdict inside the caller's transaction, answering the
// show's oldest open input with the same verdict and the note. A verdict
// that signs off goes on to settle the story's stages.
Show judgeRow(StoreSession &session, const QUuid &showID, ShowVerdict verdict, const std::optional<std::string> &note);

// As judgeRow for the show that `input` is about, answering exactly that
// input: the person's answer decides the input they answered, whichever
// other inputs about the show are open.
Show judgeInputRow(StoreSession &session, const Input &input, ShowVerdict verdict,
                   const std::optional<std::string> &note);

} // namespace quorl
