#pragma once

#include "lifecycle/models/work_popout_target.h"
#include "lifecycle/views/bars/next_step_bar.h"

#include <optional>
#include <string>

namespace quorl {

struct EpicEntry;

// Where an epic's plan stands on its course from planner to build.
enum class EpicPlanStage { unplanned, planning, awaitingSignOff, sentBack, outOfDate, signedOff, buildStarted };

// The stage of the entry's plan. The tests run in a fixed order and the
// first that holds decides, which settles every overlap: a started build
// hides everything, a working planner hides an out-of-date plan, an open
// sign-off request and a sign-off, an out-of-date plan wins over a green
// light and a sign-off, and a green light wins over a sign-off.
EpicPlanStage planStage(const EpicEntry &entry);

// What an epic's next-step bar says and offers, derived from its entry
// alone; the epic window computes it on every draw.
struct EpicNextStep {
    enum class Action { startPlanning, updatePlan, startBuild };

    std::optional<Action> action;
    std::string lead;
    std::optional<std::string> rest;
    // The host offers a go-to control only while this is present.
    std::optional<EpicSection> goTo;
    std::string goToTitle;
    bool working = false;
    NextStepTone tone = NextStepTone::muted;

    bool operator==(const EpicNextStep &) const = default;

    static EpicNextStep of(const EpicEntry &entry);
};

} // namespace quorl
