#pragma once

#include "conversations/composer/input_chip_model.h"
#include "core/time/date.h"
#include "lifecycle/engine/snapshot/id_map.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "record/releases/release_version.h"
#include "record/setup/surface.h"
#include "record/types/epic.h"
#include "record/types/input.h"
#include "record/types/stretch.h"

#include <QUuid>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorl {

class StoreSession;
class WorkReads;

// The planned versions of the releases for the release pointers of one
// load: read whole at the first pointer that needs one, as that pointer
// read them, and kept for the others, which read the same until the job
// ends. Each pointer read them all again, a good part of a large load.
class PlannedReleaseVersions {
public:
    // The version text the release will carry, after the greatest released
    // version.
    std::string of(StoreSession &session, const QUuid &releaseID);

private:
    std::optional<ReleaseVersion> m_greatestReleased;
    std::optional<std::map<QUuid, ReleaseVersion>> m_versions;
};

// The reads the snapshot load makes for each entry's chip, release
// pointer, proposal facts and own stretches. They run inside a job on the
// store's executor and fail only with the store's errors.
struct WorkEntryReads {
    // The chip of the first open input that is not a question that can
    // wait, else of the first open input. A chosen set-up input whose
    // finding is gone gives no chip and a sentence in `missing`.
    static std::optional<InputChipModel> chip(WorkReads &reads, const std::vector<const Input *> &inputs,
                                              const IdMap<Surface> &surfaces,
                                              std::vector<std::string> &missing);
    // None at all for a released epic that no release holds.
    static std::optional<EpicReleasePointer> releasePointer(StoreSession &session, const QUuid &epicID,
                                                            const std::optional<Date> &releasedAt,
                                                            PlannedReleaseVersions &versions);
    // (sentBack, plannedHere).
    static std::pair<bool, bool> proposalFacts(WorkReads &reads, const Epic &epic);
    // The stretches of the epic itself, its role conversations and its
    // coordinator, each once.
    static std::vector<Stretch> ownStretches(WorkReads &reads, const Epic &epic);
};

} // namespace quorl
