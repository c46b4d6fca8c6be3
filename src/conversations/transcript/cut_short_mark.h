#pragma once

#include "core/json/json_value.h"
#include "core/time/date.h"

#include <QLocale>
#include <QTimeZone>
#include <QUuid>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// A conversation's record of work that stopped before the agent finished.
struct CutShortMark {
    enum class Reason { restart, limit, limitSwitched, error };

    Reason reason = Reason::restart;
    Date at;
    std::optional<std::string> message;
    // When a usage limit is expected to reset.
    std::optional<Date> resumeAt;

    // The message that asks the agent to pick the work up again; every one
    // holds `resumeMarker`, by which the transcript knows it for Quorl's.
    std::string resumePrompt() const;
    static constexpr const char *resumeMarker = "Pick up exactly where you left off";
    // The one-line summary of the callout, its times in the locale's
    // abbreviated date and short time. It reads the same at any `now`, so a
    // row never changes while it is shown.
    std::string line(Date now, const QLocale &locale = QLocale(),
                     const QTimeZone &zone = QTimeZone::systemTimeZone()) const;

    bool operator==(const CutShortMark &) const = default;
};

using CutShortMarks = std::map<QUuid, CutShortMark>;

// The marks' file "cut-short.json".
class CutShortStore {
public:
    struct Contents {
        CutShortMarks marks;
        // What was wrong with each member that is no valid mark; those
        // members are left out of `marks`.
        std::vector<std::string> skipped;
    };

    static constexpr const char *fileName = "cut-short.json";

    explicit CutShortStore(std::filesystem::path url) : m_url(std::move(url)) {}

    const std::filesystem::path &url() const { return m_url; }
    // No file gives no marks. A file that cannot be read, is no JSON or is
    // no object throws; a member that is no valid mark is skipped on its
    // own, so one bad mark never costs the others.
    Contents read();
    // The skipped members of the last read go back into the file as they
    // were, so a mark the person may still mend is never lost; a new mark of
    // the same conversation takes its place for good.
    void write(const CutShortMarks &marks);

private:
    std::filesystem::path m_url;
    std::map<QUuid, JSONValue> m_skipped;
};

} // namespace quorl
