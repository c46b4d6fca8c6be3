#include "record/releases/release_composition_operations.h"

#include "core/quorl_error.h"
#include "record/types/epic.h"
#include "record/database/live_select.h"
#include "record/vocabulary/quoted_name.h"
#include "record/releases/release_deployment.h"
#include "record/releases/release_epic.h"
#include "record/releases/release_queries.h"
#include "record/operations/renumbering.h"
#include "record/operations/stage_completion_operations.h"
#include "record/store_session.h"

#include <algorithm>

namespace quorl {
namespace {

void addEpicRow(StoreSession &session, const QUuid &epicID, const Release &release)
{
    const Epic epic = session.require<Epic>(epicID);
    if (epicReleased(session, epicID))
        throw QuorlError(quotedName(epic.title) + " is already released.");
    if (!liveCompletion(session, Stage::epic(EpicStage::gate), epicID))
        throw QuorlError(quotedName(epic.title) + " is not ready: its gate is not green.");
    if (const std::optional<Release> holder = releaseHolding(session, epicID)) {
        if (holder->id == release.id)
            throw QuorlError(quotedName(epic.title) + " is already in this release.");
        throw QuorlError(quotedName(epic.title) + " is in another release; take it out of that one first.");
    }
    const std::vector<ReleaseEpic> links = epicsOfRelease(session, release.id);
    const std::int64_t last = links.empty() ? 0 : links.back().position;
    session.insertRow(ReleaseEpic(release.id, epicID, last + 1));
}

// The release, when its epics may still change.
Release listOpen(StoreSession &session, const QUuid &releaseID)
{
    Release release = session.require<Release>(releaseID);
    if (release.isReleased())
        throw QuorlError("This release is out; its epics are settled.");
    if (release.isStarted())
        throw QuorlError("A release's epics are settled when it starts; stop it to change them.");
    return release;
}

Release settingsOpen(StoreSession &session, const QUuid &releaseID)
{
    Release release = session.require<Release>(releaseID);
    if (release.isStarted() || release.isReleased())
        throw QuorlError("A release's settings are settled when it starts; stop it to change them.");
    return release;
}

std::vector<ReleaseEpic>::iterator linkOf(std::vector<ReleaseEpic> &links, const QUuid &epicID)
{
    const auto found
        = std::find_if(links.begin(), links.end(), [&](const ReleaseEpic &link) { return link.epicID == epicID; });
    if (found == links.end())
        throw QuorlError("That epic is not in this release.");
    return found;
}

std::vector<ReleaseDeployment> deploymentLinks(StoreSession &session, const QUuid &releaseID)
{
    return selectLive<ReleaseDeployment>(session, "release_id = ?", "created_at, id", {sqlUUID(releaseID)});
}

} // namespace

Release createRelease(StoreSession &session, ReleaseKind kind, const std::vector<QUuid> &epicIDs)
{
    return session.transaction([&] {
        const Release release = session.insertRow(Release(kind, ReleaseDeploys::word));
        for (const Deployment &deployment : deployments(session))
            session.insertRow(ReleaseDeployment(release.id, deployment.id));
        for (const QUuid &epicID : epicIDs)
            addEpicRow(session, epicID, release);
        return release;
    });
}

void addEpic(StoreSession &session, const QUuid &epicID, const QUuid &releaseID)
{
    session.transaction([&] { addEpicRow(session, epicID, listOpen(session, releaseID)); });
}

void removeEpic(StoreSession &session, const QUuid &epicID, const QUuid &releaseID)
{
    session.transaction([&] {
        listOpen(session, releaseID);
        std::vector<ReleaseEpic> links = epicsOfRelease(session, releaseID);
        const auto link = linkOf(links, epicID);
        session.remove<ReleaseEpic>(link->id);
        links.erase(link);
        renumberRows(session, std::move(links));
    });
}

void moveEpic(StoreSession &session, const QUuid &epicID, const QUuid &releaseID, std::int64_t position)
{
    session.transaction([&] {
        listOpen(session, releaseID);
        const std::vector<ReleaseEpic> before = epicsOfRelease(session, releaseID);
        std::vector<ReleaseEpic> links = before;
        const auto link = linkOf(links, epicID);
        const ReleaseEpic moved = *link;
        links.erase(link);
        const auto index = std::clamp<std::int64_t>(position - 1, 0, std::int64_t(links.size()));
        links.insert(links.begin() + index, moved);
        if (std::equal(links.begin(), links.end(), before.begin(), before.end(),
                       [](const ReleaseEpic &a, const ReleaseEpic &b) { return a.epicID == b.epicID; }))
            return;
        // Positions are unique among a release's live links, so every link
        // first steps aside to a place above any in use.
        for (std::size_t i = 0; i < links.size(); ++i) {
            ReleaseEpic aside = links[i];
            aside.position = std::int64_t(i) + 10000;
            session.updateRow(aside);
        }
        for (std::size_t i = 0; i < links.size(); ++i) {
            ReleaseEpic placed = session.require<ReleaseEpic>(links[i].id);
            placed.position = std::int64_t(i) + 1;
            session.updateRow(placed);
        }
    });
}

Release setKind(StoreSession &session, ReleaseKind kind, const QUuid &releaseID)
{
    return session.transaction([&] {
        Release release = settingsOpen(session, releaseID);
        release.kind = kind;
        return session.updateRow(release);
    });
}

Release setDeploys(StoreSession &session, ReleaseDeploys deploys, const QUuid &releaseID)
{
    return session.transaction([&] {
        Release release = settingsOpen(session, releaseID);
        release.deploys = deploys;
        return session.updateRow(release);
    });
}

void setDeployments(StoreSession &session, const std::vector<QUuid> &deploymentIDs, const QUuid &releaseID)
{
    session.transaction([&] {
        settingsOpen(session, releaseID);
        for (const QUuid &deploymentID : deploymentIDs)
            session.require<Deployment>(deploymentID);
        const auto wanted = [&](const QUuid &deploymentID) {
            return std::find(deploymentIDs.begin(), deploymentIDs.end(), deploymentID) != deploymentIDs.end();
        };
        std::vector<QUuid> kept;
        for (const ReleaseDeployment &link : deploymentLinks(session, releaseID)) {
            if (wanted(link.deploymentID))
                kept.push_back(link.deploymentID);
            else
                session.remove<ReleaseDeployment>(link.id);
        }
        for (const QUuid &deploymentID : deploymentIDs) {
            if (std::find(kept.begin(), kept.end(), deploymentID) != kept.end())
                continue;
            session.insertRow(ReleaseDeployment(releaseID, deploymentID));
            kept.push_back(deploymentID);
        }
    });
}

void deleteRelease(StoreSession &session, const QUuid &releaseID)
{
    session.transaction([&] {
        const Release release = session.require<Release>(releaseID);
        if (release.isStarted() || release.isReleased())
            throw QuorlError("A started release is stopped before it is deleted.");
        for (const ReleaseEpic &link : epicsOfRelease(session, releaseID))
            session.remove<ReleaseEpic>(link.id);
        for (const ReleaseDeployment &link : deploymentLinks(session, releaseID))
            session.remove<ReleaseDeployment>(link.id);
        session.remove<Release>(releaseID);
    });
}

} // namespace quorl
