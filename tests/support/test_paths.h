#pragma once

#include <string>
#include <string_view>

namespace quorl::testing {

// A file under tests/ in the source tree, such as "fakes/fake_agent.py".
inline std::string testSourcePath(std::string_view relative)
{
    return std::string(QUORL_TEST_SOURCE_DIR) + "/" + std::string(relative);
}

} // namespace quorl::testing
