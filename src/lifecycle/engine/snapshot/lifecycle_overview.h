#pragma once

#include "conversations/show_place.h"
#include "core/time/date.h"
#include "core/workspace_section.h"
#include "lifecycle/engine/tab_count.h"
#include "record/setup/setup_part.h"
#include "record/vocabulary/vocabulary_proof.h"
#include "record/vocabulary/vocabulary_requests.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

class AppLog;
class ProjectStore;
class StoreSession;
struct Input;

// The record views observe changes under this name; it is the store's own
// change notice.
inline constexpr std::string_view quorlRecordChanged = "ProjectStore.didChange";

// One line of "Going on": the subjects agents work on in one state.
struct GoingOn {
    enum class State { exploring, coding, gate, releasing };

    State state = State::exploring;
    // One per subject, in Unicode scalar order.
    std::vector<std::string> names;

    bool operator==(const GoingOn &) const = default;

    // The states in the order the lines are listed.
    static const std::vector<State> &states();
    static std::string_view rawValue(State state);
    static std::optional<State> fromRawValue(std::string_view rawValue);

    // "3 coding".
    std::string label() const;
};

// What waits on the person; one row may stand for several open inputs.
struct NeedsYouRow {
    // The first of `inputIDs`: the input the decision popout shows.
    QUuid id;
    InputKind kind = InputKind::look;
    std::string what;
    std::optional<std::string> surface;
    std::optional<SurfaceKind> surfaceKind;
    std::optional<ShowPlace> place;
    std::vector<QUuid> inputIDs;
    // Questions none of which holds up a story: they matter soon, not now.
    bool soon = false;
    // The Planning item the row opens instead of the popout.
    std::optional<QUuid> item;

    bool operator==(const NeedsYouRow &) const = default;
};

struct HousekeepingRow {
    enum class Status { proposed, working, toDo, done };

    // The finding's.
    QUuid id;
    std::string what;
    std::string why;
    std::string location;
    // How long an open row has been open, or the day a done row was done.
    std::string age;
    Status status = Status::toDo;
    // The open housekeeping input through which a proposed row is decided.
    std::optional<QUuid> input;
    // Only on a setup finding.
    std::optional<SetupPart> part;

    bool operator==(const HousekeepingRow &) const = default;
};

// Where a project stands, for the section badges, Home, the project sheet
// and the project manager's window. Loaded whole, never patched.
struct LifecycleOverview {
    std::map<WorkspaceSection, TabCount> tabs;
    std::vector<NeedsYouRow> needsYou;
    std::vector<GoingOn> goingOn;
    // Set-up rows in setup order, the other open rows, then the rows done
    // in the last two weeks, newest first.
    std::vector<HousekeepingRow> housekeeping;
    int housekeepingOpen = 0;
    // Proposed rows without a set-up part.
    int housekeepingProposed = 0;
    int housekeepingSetUp = 0;
    // The project's own warnings of the last two weeks, newest first.
    std::vector<std::string> warnings;
    // Live numbered environments (index above 0) and the disk they take.
    int environments = 0;
    std::int64_t environmentDiskKB = 0;

    bool operator==(const LifecycleOverview &) const = default;

    // "2 to set up · 1 proposed", or "4 open · 2 proposed" without set-ups.
    std::string housekeepingCount() const;
    // The set-up parts still missing, in setup order.
    std::vector<HousekeepingRow> setupRows() const;

    // "1 item", "3 items", "2 stories".
    static std::string count(std::int64_t n, std::string_view noun,
                             std::optional<std::string_view> plural = std::nullopt);

    // The whole overview as of `now`, read in one job on the store's
    // executor; it writes nothing and fails only when a read fails. A row
    // whose record names a record that is gone is left out, with the gap's
    // sentence as one line in `log`, so one dangling reference never hides
    // the rest of the project.
    static QCoro::Task<LifecycleOverview> load(std::shared_ptr<ProjectStore> store, Date now,
                                               std::shared_ptr<AppLog> log = nullptr);
    // The "Needs you" rows alone, on the same terms.
    static QCoro::Task<std::vector<NeedsYouRow>> needsYouRows(std::shared_ptr<ProjectStore> store,
                                                          std::shared_ptr<AppLog> log = nullptr);

    // The same on the executor's session; every gap's sentence is added to
    // `gaps` in the order met.
    static LifecycleOverview build(StoreSession &session, const QUuid &projectID, Date now,
                                   std::vector<std::string> &gaps);
    // The rows of `open`, the open inputs in "needs you" order.
    static std::vector<NeedsYouRow> buildNeedsYou(StoreSession &session, const std::vector<Input> &open,
                                                  std::vector<std::string> &gaps);
    // Sets the housekeeping rows and their three counts.
    static void buildHousekeeping(StoreSession &session, Date now, LifecycleOverview &overview,
                                  std::vector<std::string> &gaps);
};

} // namespace quorl
