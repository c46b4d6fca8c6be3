#pragma once

#include "core/time/date.h"
#include "record/database/sqlite_database.h"
#include "record/types/epic.h"

#include <QUuid>

#include <map>
#include <vector>

namespace quorl {

// What the queue's tick read of the record before it drives the releases,
// each read with the mark of the file at the time. Release driving takes a
// read from here only while the file still stands at its mark, and reads
// it afresh otherwise, so it decides on the record as it is.
struct ReleaseDrivingReads {
    std::vector<Epic> epics;
    ChangeMark epicsMark;
    // epicReleaseTimes.
    std::map<QUuid, Date> releaseTimes;
    ChangeMark releaseTimesMark;
};

} // namespace quorl
