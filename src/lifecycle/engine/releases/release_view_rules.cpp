#include "lifecycle/engine/releases/release_view_rules.h"

#include "core/text/blank_trimming.h"
#include "record/releases/deployment.h"
#include "record/releases/release_version.h"

#include <algorithm>
#include <exception>

namespace quorl {

namespace ReleaseViewRules {

std::map<ReleaseKind, std::string> versions(const std::optional<ReleasesSnapshot> &snapshot)
{
    std::vector<std::string> candidates;
    if (snapshot) {
        if (snapshot->lastRelease)
            candidates.push_back(*snapshot->lastRelease);
        for (const ReleasesSnapshot::Entry &entry : snapshot->entries)
            if (entry.column != ReleasesSnapshot::Entry::Column::released)
                candidates.push_back(entry.version);
    }
    std::optional<ReleaseVersion> highest;
    for (const std::string &candidate : candidates)
        if (const std::optional<ReleaseVersion> parsed = ReleaseVersion::parse(candidate))
            if (!highest || *parsed > *highest)
                highest = parsed;
    std::map<ReleaseKind, std::string> result;
    for (const ReleaseKind kind : {ReleaseKind::major, ReleaseKind::minor, ReleaseKind::maintenance}) {
        try {
            result[kind] = ReleaseVersion::next(highest, kind).description();
        } catch (const std::exception &) {
            // A part at its largest value has no next: the row shows none.
        }
    }
    return result;
}

bool editable(const ReleasesSnapshot::Entry &entry)
{
    return !entry.started && entry.column != ReleasesSnapshot::Entry::Column::released;
}

Callout callout(const ReleasesSnapshot::Entry &entry)
{
    if (entry.column == ReleasesSnapshot::Entry::Column::released)
        return Callout::none;
    return entry.started ? Callout::stop : Callout::start;
}

std::optional<std::string> badge(ReleaseSection section, const ReleasesSnapshot::Entry &entry)
{
    switch (section) {
    case ReleaseSection::agent:
        return entry.agent ? std::nullopt : std::optional<std::string>("—");
    case ReleaseSection::settings:
        return entry.started ? "settled" : "open";
    case ReleaseSection::performance:
        return entry.started ? std::nullopt : std::optional<std::string>("—");
    }
    return std::nullopt;
}

bool live(ReleaseSection section, const ReleasesSnapshot::Entry &entry)
{
    return section == ReleaseSection::agent && entry.underWay;
}

ReleaseSection openingSection(const ReleasesSnapshot::Entry &entry)
{
    return entry.started ? ReleaseSection::agent : ReleaseSection::settings;
}

std::vector<std::string> names(const ReleasesSnapshot &snapshot, const ReleasesSnapshot::Entry &entry)
{
    std::vector<std::string> result;
    for (const Deployment &deployment : snapshot.deployments)
        if (std::find(entry.deployments.begin(), entry.deployments.end(), deployment.id) != entry.deployments.end())
            result.push_back(deployment.name);
    return result;
}

std::string versionText(const ReleasesSnapshot::Entry &entry, const ReleasesSnapshot &snapshot)
{
    const std::optional<std::string> before = ReleasesSnapshot::versionBefore(entry.version, snapshot);
    return entry.version + (before ? "  after " + *before : std::string("  the project's first"));
}

std::string startText(const ReleasesSnapshot::Entry &entry)
{
    // The default branch is "main" to the person whatever git calls it.
    if (!entry.baseCommit)
        return "main";
    return "main · " + entry.baseCommit->substr(0, 7);
}

std::string branchText(const ReleasesSnapshot::Entry &entry)
{
    return entry.branch + "  temporary";
}

} // namespace ReleaseViewRules

bool DeploymentFields::load(const Deployment &deployment)
{
    if (loaded == deployment.id && !deploy.empty())
        return false;
    deploy = deployment.deployCommand;
    smoke = deployment.smokeCommand.value_or(std::string());
    cwd = deployment.cwd.value_or(std::string());
    loaded = deployment.id;
    return true;
}

bool DeploymentFields::savable() const
{
    return !trimmedOfBlanks(deploy).empty();
}

std::vector<QUuid> PendingDeployments::current(const std::vector<QUuid> &held) const
{
    return m_pending ? *m_pending : held;
}

std::vector<QUuid> PendingDeployments::toggled(const std::vector<QUuid> &held, const QUuid &deployment, bool on)
{
    std::vector<QUuid> list = current(held);
    std::erase(list, deployment);
    if (on)
        list.push_back(deployment);
    m_pending = list;
    return list;
}

void PendingDeployments::arrived(const std::vector<QUuid> &held)
{
    if (m_pending && *m_pending == held)
        m_pending.reset();
}

void PendingDeployments::failed(const std::vector<QUuid> &written)
{
    if (m_pending && *m_pending == written)
        m_pending.reset();
}

} // namespace quorl
