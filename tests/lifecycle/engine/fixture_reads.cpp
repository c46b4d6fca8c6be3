#include "fixture_reads.h"

#include "core/files/file_access.h"
#include "record/project_store.h"
#include "record/queries/history_queries.h"
#include "support/run_task.h"

#include <sstream>

namespace quorl::testing {

std::vector<std::string> fileLines(const std::filesystem::path &file)
{
    std::vector<std::string> lines;
    if (!std::filesystem::exists(file))
        return lines;
    std::istringstream text(readWholeFile(file));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

std::vector<Event> eventsOfKind(ProjectStore &store, const QUuid &subject, EventKind kind)
{
    std::vector<Event> events =
        runTask(store.perform([subject](StoreSession &session) { return eventsFor(session, subject); }));
    std::erase_if(events, [kind](const Event &event) { return event.kind != kind; });
    return events;
}

} // namespace quorl::testing
