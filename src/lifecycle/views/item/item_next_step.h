#pragma once

#include "lifecycle/models/work_route.h"
#include "lifecycle/views/bars/next_step_bar.h"

#include <QUuid>

#include <optional>
#include <string>
#include <variant>

namespace quorl {

struct ItemDetail;

// What happens next with a Planning item and who acts, worked out again
// from its detail at every draw.
struct ItemNextStep {
    // Start the discussion with the planner; the text is the button's.
    struct Start {
        std::string title;
        bool operator==(const Start &) const = default;
    };
    // Open the epic the plan wrote.
    struct OpenEpic {
        QUuid epic;
        bool operator==(const OpenEpic &) const = default;
    };
    // Start now the story the plan wrote.
    struct StartNow {
        QUuid story;
        bool operator==(const StartNow &) const = default;
    };
    // Send the opening again to the planner that could not start.
    struct StartAgain {
        QUuid conversation;
        bool operator==(const StartAgain &) const = default;
    };
    using Action = std::variant<Start, OpenEpic, StartNow, StartAgain>;

    std::optional<Action> action;
    std::string lead;
    std::optional<std::string> rest;
    std::optional<ItemSection> goTo;
    std::string goToTitle;
    bool working = false;
    NextStepTone tone = NextStepTone::muted;

    bool operator==(const ItemNextStep &) const = default;

    static ItemNextStep of(const ItemDetail &detail);
    // The bar's content, with `goTo` run by the link when there is one.
    NextStepBar::Content content(std::function<void(ItemSection)> goTo) const;
};

} // namespace quorl
