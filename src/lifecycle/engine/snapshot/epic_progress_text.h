#pragma once

#include <string>

namespace quorl {

struct EpicEntry;
struct PhaseEntry;
struct WorkSnapshot;

// The one-line texts of an epic and of its phases that the epic window,
// its story list and the Epics page's history show: the progress line of
// the sidebar head, the kicker of the head bar and the line under a phase.
// Parts without a value are left out; nothing here fails.
struct EpicProgressText {
    // "3 of 5 merged · 12m agent time · 15k tokens · 0s waiting for input".
    static std::string line(const EpicEntry &epic, const WorkSnapshot &snapshot);
    // "Epic · next in the queue, build started 5 Mar".
    static std::string kicker(const EpicEntry &epic, const WorkSnapshot &snapshot);
    // "phase gate: 4 tests · ~3 min · when both merge".
    static std::string phaseMeta(const PhaseEntry &phase, const EpicEntry &epic);

    // The tooltip of the progress line.
    static const char *const numbersHelp;
};

} // namespace quorl
