#pragma once

#include "record/types/event.h"

#include <QUuid>

#include <filesystem>
#include <string>
#include <vector>

namespace quorl {
class ProjectStore;
}

namespace quorl::testing {

// The file's lines; none when it is not there.
std::vector<std::string> fileLines(const std::filesystem::path &file);
// The subject's events of the kind, oldest first.
std::vector<Event> eventsOfKind(ProjectStore &store, const QUuid &subject, EventKind kind);

} // namespace quorl::testing
