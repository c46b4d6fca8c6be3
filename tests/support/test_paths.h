#pragma once

#include <string>
#include <string_view>

namespace quorl::testing {

// A file under tests/ in the source tree, such as "fakes/fake_agent.py".
inline std::string testSourcePath(std::string_view relative)
{
    return std::string(QUORL_TEST_SOURCE_DIR) + "/" + std::string(relative);
}

// The system's Python, which runs the fakes written in it: named by its
// path, since one that a shim on the PATH picks (as pyenv's) takes ten
// times as long to start.
inline constexpr const char *systemPython = "/usr/bin/python3";

} // namespace quorl::testing
