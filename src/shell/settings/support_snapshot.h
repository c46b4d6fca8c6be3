#pragma once

#include <string>

namespace quorl {

class AppModel;

// The running build's version and build number, "development" where the
// build was made without one.
namespace BuildIdentity {
std::string version();
std::string build();
} // namespace BuildIdentity

// The plain text a person pastes into a support request: nine lines, each
// ended by a line feed. `updates` is the update checker's status text.
std::string supportSnapshot(const AppModel &model, const std::string &updates);

} // namespace quorl
