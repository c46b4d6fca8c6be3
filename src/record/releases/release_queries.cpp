#include "record/releases/release_queries.h"

#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/database/live_select.h"
#include "record/releases/release_deployment.h"
#include "record/row.h"
#include "record/database/sqlite_database.h"
#include "record/operations/stage_completion_operations.h"
#include "record/store_session.h"

#include <algorithm>
#include <set>

namespace quorl {
namespace {

ReleaseVersion versionOf(const Release &release, const std::optional<ReleaseVersion> &running)
{
    if (release.version) {
        if (std::optional<ReleaseVersion> fixed = ReleaseVersion::parse(*release.version))
            return *fixed;
    }
    return ReleaseVersion::next(running, release.kind);
}

} // namespace

std::vector<Deployment> deployments(StoreSession &session)
{
    return selectLive<Deployment>(session, "1", "position, name, rowid");
}

std::vector<Deployment> deploymentsOfRelease(StoreSession &session, const QUuid &releaseID)
{
    std::set<QUuid> linked;
    for (const ReleaseDeployment &link :
         selectLive<ReleaseDeployment>(session, "release_id = ?", "created_at, id", {sqlUUID(releaseID)}))
        linked.insert(link.deploymentID);
    std::vector<Deployment> result = deployments(session);
    std::erase_if(result, [&](const Deployment &deployment) { return !linked.contains(deployment.id); });
    return result;
}

std::vector<ReleaseEpic> epicsOfRelease(StoreSession &session, const QUuid &releaseID)
{
    return selectLive<ReleaseEpic>(session, "release_id = ?", "position, rowid", {sqlUUID(releaseID)});
}

std::optional<Release> releaseHolding(StoreSession &session, const QUuid &epicID)
{
    const auto link = firstLive<ReleaseEpic>(session, "epic_id = ?", "created_at, id", {sqlUUID(epicID)});
    if (!link)
        return std::nullopt;
    return session.fetch<Release>(link->releaseID);
}

std::optional<Date> epicReleased(StoreSession &session, const QUuid &epicID)
{
    const auto event
        = firstLive<Event>(session, "subject_id = ? AND kind = 'released'", "at DESC, rowid DESC", {sqlUUID(epicID)});
    if (!event)
        return std::nullopt;
    return event->at;
}

bool isReady(StoreSession &session, const QUuid &epicID)
{
    return liveCompletion(session, Stage::epic(EpicStage::gate), epicID) && !epicReleased(session, epicID);
}

std::map<QUuid, Date> epicReleaseTimes(StoreSession &session)
{
    std::map<QUuid, Date> found;
    // Each epic keeps its newest time, the one epicReleased takes. Read
    // without an order: ordered by time, SQLite walked the index of times
    // and looked every event of the record up to test its kind, which took
    // a good part of a tick over a large record.
    session.database().forEachRow(
        "SELECT subject_id, at FROM events WHERE deleted_at IS NULL AND kind = 'released'", {}, "events",
        [&found](const Row &row) {
            const Date at = row.date("at");
            const auto [place, added] = found.try_emplace(row.uuid("subject_id"), at);
            if (!added && place->second < at)
                place->second = at;
        });
    return found;
}

std::set<QUuid> readyEpics(StoreSession &session)
{
    return readyEpics(session, epicReleaseTimes(session));
}

std::set<QUuid> readyEpics(StoreSession &session, const std::map<QUuid, Date> &released)
{
    const Stage gate = Stage::epic(EpicStage::gate);
    std::set<QUuid> ready;
    session.database().forEachRow(
        "SELECT subject_id FROM stage_completions WHERE deleted_at IS NULL AND subject_kind = ? AND stage = ? AND "
        "voided_at IS NULL",
        {sql(gate.subjectKind()), SQLValue(std::string(gate.rawValue()))}, "stage_completions",
        [&](const Row &row) {
            const QUuid id = row.uuid("subject_id");
            if (!released.contains(id))
                ready.insert(id);
        });
    return ready;
}

std::vector<Release> releases(StoreSession &session)
{
    return selectLive<Release>(session, "1", "created_at, rowid");
}

std::vector<Release> releasesInOrder(StoreSession &session)
{
    const std::vector<Release> open = selectLive<Release>(session, "released_at IS NULL", "created_at, rowid");
    std::vector<Release> ordered;
    std::copy_if(open.begin(), open.end(), std::back_inserter(ordered),
                 [](const Release &release) { return release.isStarted(); });
    std::stable_sort(ordered.begin(), ordered.end(), [](const Release &a, const Release &b) {
        if (*a.startedAt != *b.startedAt)
            return *a.startedAt < *b.startedAt;
        return a.createdAt < b.createdAt;
    });
    std::copy_if(open.begin(), open.end(), std::back_inserter(ordered),
                 [](const Release &release) { return !release.isStarted(); });
    return ordered;
}

std::vector<Release> releasesTakingEpics(StoreSession &session)
{
    std::vector<Release> result = releasesInOrder(session);
    std::erase_if(result, [](const Release &release) { return release.isStarted(); });
    return result;
}

ReleaseVersion plannedVersion(StoreSession &session, const QUuid &releaseID,
                              const std::optional<ReleaseVersion> &after)
{
    // The running version is the highest met so far, so a release fixed
    // at a lower version keeps it without lowering the ones after it.
    const Release asked = session.require<Release>(releaseID);
    std::optional<ReleaseVersion> running = after;
    for (const Release &release : releasesInOrder(session)) {
        const ReleaseVersion version = versionOf(release, running);
        if (release.id == releaseID)
            return version;
        running = running ? std::max(*running, version) : version;
    }
    return versionOf(asked, running);
}

std::map<QUuid, ReleaseVersion> plannedVersions(StoreSession &session, const std::optional<ReleaseVersion> &after)
{
    std::map<QUuid, ReleaseVersion> versions;
    std::optional<ReleaseVersion> running = after;
    for (const Release &release : releasesInOrder(session)) {
        const ReleaseVersion version = versionOf(release, running);
        versions.emplace(release.id, version);
        running = running ? std::max(*running, version) : version;
    }
    for (const Release &release : releases(session))
        versions.try_emplace(release.id, versionOf(release, running));
    return versions;
}

std::optional<Input> personQuestion(StoreSession &session, const QUuid &releaseID)
{
    const Release release = session.require<Release>(releaseID);
    if (!release.agentConversationID)
        return std::nullopt;
    return firstLive<Input>(session,
                            "kind = 'answer' AND answered_at IS NULL\n"
                            "AND about_id IN (SELECT id FROM questions WHERE conversation_id = ? AND deleted_at IS NULL)",
                            "opened_at, rowid", {sqlUUID(*release.agentConversationID)});
}

} // namespace quorl
