#pragma once

#include "lifecycle/engine/releases/releases_snapshot.h"

#include <QUuid>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

struct Deployment;

// The panes of a release's window, in the order of its navigation.
enum class ReleaseSection { agent, settings, performance };

// What the release views decide from a releases snapshot, without pixels.
namespace ReleaseViewRules {

// The version each kind would lead to next: after the highest of the last
// release and the versions of the releases not yet out. A kind whose next
// version cannot be counted is left out.
std::map<ReleaseKind, std::string> versions(const std::optional<ReleasesSnapshot> &snapshot);

// Epics can be added, ordered and taken out only before the release starts.
bool editable(const ReleasesSnapshot::Entry &entry);

enum class Callout { none, stop, start };
Callout callout(const ReleasesSnapshot::Entry &entry);

// The navigation entry's badge and whether it carries the live dot.
std::optional<std::string> badge(ReleaseSection section, const ReleasesSnapshot::Entry &entry);
bool live(ReleaseSection section, const ReleasesSnapshot::Entry &entry);

// A release opens on its agent once started, else on its settings.
ReleaseSection openingSection(const ReleasesSnapshot::Entry &entry);

// The names of the entry's deployments in the snapshot's order; an id the
// snapshot does not know is dropped.
std::vector<std::string> names(const ReleasesSnapshot &snapshot, const ReleasesSnapshot::Entry &entry);

// The texts of the settings pane.
std::string versionText(const ReleasesSnapshot::Entry &entry, const ReleasesSnapshot &snapshot);
std::string startText(const ReleasesSnapshot::Entry &entry);
std::string branchText(const ReleasesSnapshot::Entry &entry);

} // namespace ReleaseViewRules

// The three texts of the deployment pop-out, refilled from the record only
// when another deployment is shown or the deploy text was emptied, so that
// edits not yet saved outlive a reload.
struct DeploymentFields {
    std::string deploy;
    std::string smoke;
    std::string cwd;
    std::optional<QUuid> loaded;

    // True when the texts were refilled.
    bool load(const Deployment &deployment);
    // The deploy text trimmed of spaces and tabs is not empty.
    bool savable() const;
};

// The deployments a release goes to, as the settings pane writes them. A
// write is built on the list the last write left, not only on the entry
// the pane holds, so two quick changes do not undo each other; the pending
// list stands until an entry showing it arrives or its write fails.
class PendingDeployments {
public:
    // The list a change is built on.
    std::vector<QUuid> current(const std::vector<QUuid> &held) const;
    // The list to write when `deployment` is turned on or off; it becomes
    // the pending list.
    std::vector<QUuid> toggled(const std::vector<QUuid> &held, const QUuid &deployment, bool on);
    // A rebuilt entry arrived.
    void arrived(const std::vector<QUuid> &held);
    // The write of `written` failed: the record keeps what it had.
    void failed(const std::vector<QUuid> &written);
    bool pending() const { return m_pending.has_value(); }

private:
    std::optional<std::vector<QUuid>> m_pending;
};

} // namespace quorl
