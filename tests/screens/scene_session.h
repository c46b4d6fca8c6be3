#pragma once

#include <filesystem>

namespace quorl {
class AppModel;
}

namespace quorl::testing {

// Opens the project folder as a session of the root, as the root's own
// openSession does, but with its record started as a copy of one the
// migration ladder built once for the whole run: built anew, the ladder is
// most of what a scene's drawing costs under the sanitizers, and the copy is
// the same record. A folder whose record is already there opens it as it is.
AppModel *openSceneSession(AppModel &root, const std::filesystem::path &folder);

// The same, once what the opening writes into the folder (the agents'
// knowledge files) is written: a scene that scans the folder then counts
// the same files each time it is drawn.
AppModel *openSettledSceneSession(AppModel &root, const std::filesystem::path &folder);

} // namespace quorl::testing
