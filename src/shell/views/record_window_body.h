#pragma once

#include <filesystem>
#include <optional>
#include <string>

class QWidget;

namespace quorl {

// What a project's secondary window shows of its session: its content, why
// the record failed to open, or that the project is not open.
enum class RecordWindowBody { content, recordIssue, notOpen };

// Both paths compared in their standard form, so a trailing slash or
// another spelling of the same folder is the same project.
RecordWindowBody recordWindowBody(const std::optional<std::filesystem::path> &project, bool recordOpen,
                                  const std::optional<std::string> &recordIssue, const std::string &target);

// The line a window shows instead of its content: the record's issue, or
// "Its project is not open.".
QWidget *recordWindowIssue(RecordWindowBody body, const std::optional<std::string> &recordIssue, QWidget *parent);

} // namespace quorl
