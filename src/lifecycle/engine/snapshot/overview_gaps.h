#pragma once

#include "record/store_session.h"

#include <QUuid>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class AppLog;

// The live record of `id`; when it is gone the overview leaves out what
// names it, and `gap`, the sentence saying so, goes to `gaps` for the log.
template<RecordType T>
std::optional<T> fetchOrGap(StoreSession &session, const QUuid &id, const char *gap, std::vector<std::string> &gaps)
{
    std::optional<T> record = session.fetch<T>(id);
    if (!record)
        gaps.emplace_back(gap);
    return record;
}

// Each sentence about a record that is gone, in `log`, or else in the
// system's log.
void logGaps(const std::vector<std::string> &gaps, const std::shared_ptr<AppLog> &log);

} // namespace quorl
