#pragma once

#include "core/date.h"

#include <QUuid>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace quorl {

// A conversation's record of work that stopped before the agent finished.
struct CutShortMark {
    enum class Reason { restart, limit, limitSwitched, error };

    Reason reason = Reason::restart;
    Date at;
    std::optional<std::string> message;
    // When a usage limit is expected to reset.
    std::optional<Date> resumeAt;

    // The message that asks the agent to pick the work up again.
    std::string resumePrompt() const;

    bool operator==(const CutShortMark &) const = default;
};

using CutShortMarks = std::map<QUuid, CutShortMark>;

// The marks' file "cut-short.json".
class CutShortStore {
public:
    explicit CutShortStore(std::filesystem::path url) : m_url(std::move(url)) {}

    const std::filesystem::path &url() const { return m_url; }
    // No file gives no marks; an unreadable or invalid file throws.
    CutShortMarks read() const;
    void write(const CutShortMarks &marks) const;

private:
    std::filesystem::path m_url;
};

} // namespace quorl
