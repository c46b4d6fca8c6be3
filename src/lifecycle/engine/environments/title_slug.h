#pragma once

#include <QUuid>

#include <string>
#include <string_view>

namespace quorl {

// Lower-case ASCII letters and digits of the title with one "-" for each
// run of anything else, at most 40 of them, then "-" and the first six hex
// digits of the id: the name of a worktree, a branch or a log file.
std::string titleSlug(std::string_view title, const QUuid &id);

} // namespace quorl
