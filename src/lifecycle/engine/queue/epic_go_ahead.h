#pragma once

#include "record/types/input.h"
#include "record/types/note.h"

#include <QUuid>

#include <map>
#include <vector>

namespace quorl {

class StoreSession;

// What the queue reads of a running epic to see whether its stories may
// start: its open inputs and its notes.
struct EpicGoAhead {
    std::vector<Input> open;
    std::vector<Note> notes;

    // Of each epic, in one job: a tick asks it of every running epic.
    static std::map<QUuid, EpicGoAhead> read(StoreSession &session, const std::vector<QUuid> &epicIDs);
};

} // namespace quorl
