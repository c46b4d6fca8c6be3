#pragma once

#include "record/types/event.h"
#include "record/types/gate_run.h"
#include "record/queries/stretch_totals.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <memory>
#include <string>
#include <vector>

namespace quorl {

class ProjectStore;

// What a retro reads of its epic: the epic's record, the notes its stories
// gathered, and the epic's measurements. The text is built from plain
// values, so it reads the same for the same record.
struct RetroText {
    struct Note {
        std::string story;
        std::string text;
    };

    std::string epicRecord;
    std::vector<Note> notes;
    StretchTotals totals{{}, {}};
    // The epic's runs, then its phases' in position order, then its
    // stories'.
    std::vector<GateRun> gateRuns;
    // The epic's events, then each story's.
    std::vector<Event> events;

    // Gathers it from the record, with time counted up to `asOf`.
    static QCoro::Task<RetroText> read(std::shared_ptr<ProjectStore> store, QUuid epic, Date asOf);

    std::string text() const;
    // The line of one gate kind's finished runs; none while none finished.
    static std::optional<std::string> gateLine(GateKind kind, const std::vector<GateRun> &runs);
};

} // namespace quorl
