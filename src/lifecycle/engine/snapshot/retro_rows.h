#pragma once

#include "core/time/date.h"
#include "lifecycle/engine/plans/retro_state.h"

#include <QUuid>

#include <optional>
#include <string>
#include <vector>

namespace quorl {

struct EpicEntry;

// One ready epic as the retro lists show it.
struct RetroRow {
    QUuid id;
    std::string title;
    Date readyAt;
    // None once the report card is written.
    std::optional<RetroState> standing;
    // The card's first meaningful line.
    std::optional<std::string> verdict;
    // When the person ticked the card off.
    std::optional<Date> closedAt;

    bool operator==(const RetroRow &) const = default;
};

// The short texts of an epic's retro.
struct RetroTexts {
    // The card's first line that keeps words once the markdown marks at its
    // two ends are trimmed; none when no line does.
    static std::optional<std::string> verdict(const std::string &reportCard);
    // "writing", "to go through", "ticked off 7 Mar", …
    static std::string badge(const EpicEntry &epic);
    // The line under the retro pane's title: "is held by a usage limit",
    // "written 5 Mar · ticked off 7 Mar"; empty with nothing to say.
    static std::string note(const EpicEntry &epic);
    // "2 to go through · 1 not written · 5 ticked off"; a part whose count is
    // zero is left out, but for the first.
    static std::string count(const std::vector<RetroRow> &rows);
};

} // namespace quorl
