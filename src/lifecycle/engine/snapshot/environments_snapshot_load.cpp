#include "workspace/environment_disk.h"

#include "conversations/lifecycle/lifecycle_time.h"
#include "conversations/lifecycle/work_format.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "project/project_queue_settings.h"
#include "record/project_store.h"
#include "record/queries/person_queries.h"
#include "record/queries/proof_queries.h"
#include "record/queries/stage_completion.h"
#include "record/queries/work_queries.h"
#include "record/releases/release.h"
#include "record/setup/environment.h"
#include "record/setup/surface.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/prototype.h"
#include "record/types/show.h"

#include <set>

namespace quorl {

namespace fs = std::filesystem;

namespace {

constexpr const char *dash = "\u2014";
constexpr const char *dot = " \u00B7 ";

std::string orDash(const std::optional<std::string> &text)
{
    return text ? *text : dash;
}

std::string standardizedFolder(const std::string &path)
{
    std::string normal = fs::path(path).lexically_normal().string();
    if (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

[[noreturn]] void missing(const Environment &environment, const char *kind)
{
    throw QuorlError("Env " + std::to_string(environment.index) + " names " + kind
                     + " the record does not have.");
}

std::string roleWords(StoreSession &session, const QUuid &item)
{
    const std::vector<RoleConversation> conversations = conversationsAbout(session, item);
    if (conversations.empty())
        return "planner";
    const ConversationRole role = conversations.back().role;
    return role == ConversationRole::adhoc ? "conversation" : LifecycleEngine::title(role, false);
}

std::optional<std::string> mergedNote(StoreSession &session, const QUuid &story)
{
    for (const StageCompletion &completion : completionsOf(session, StageSubject::story(story), false))
        if (completion.stage == Stage::story(StoryStage::merged))
            return "merged " + WorkFormat::date(completion.completedAt);
    return std::nullopt;
}

std::optional<std::string> joinedDotted(const std::optional<std::string> &first, const std::string &second)
{
    return first ? *first + dot + second : second;
}

} // namespace

EnvironmentsSnapshot::User EnvironmentsSnapshot::user(StoreSession &session, const Environment &environment)
{
    if (!environment.inUseByKind || !environment.inUseByID)
        return {dash, std::nullopt, std::nullopt};
    const QUuid id = *environment.inUseByID;
    switch (*environment.inUseByKind) {
    case EnvironmentUserKind::item: {
        const std::optional<Item> item = session.fetch<Item>(id);
        if (!item)
            missing(environment, "an item");
        if (item->isStory())
            return {item->title, mergedNote(session, id), WorkspaceSection::stories};
        return {item->title + dot + roleWords(session, id), std::nullopt, WorkspaceSection::planning};
    }
    case EnvironmentUserKind::prototype: {
        const std::optional<Prototype> prototype = session.fetch<Prototype>(id);
        const std::optional<Item> item = prototype ? session.fetch<Item>(prototype->itemID) : std::nullopt;
        if (!item)
            missing(environment, "a prototype");
        const bool proof = prototype->mode == PrototypeMode::worktree;
        return {item->title + (proof ? " · proof of concept" : " · prototype"), std::nullopt,
                WorkspaceSection::planning};
    }
    case EnvironmentUserKind::release: {
        const std::optional<Release> release = session.fetch<Release>(id);
        if (!release)
            missing(environment, "a release");
        return {"Release " + release->version.value_or("not built"), std::nullopt, std::nullopt};
    }
    case EnvironmentUserKind::epic: {
        const std::optional<Epic> epic = session.fetch<Epic>(id);
        if (!epic)
            missing(environment, "an epic");
        return {epic->title, std::nullopt, WorkspaceSection::epics};
    }
    }
    return {dash, std::nullopt, std::nullopt};
}

std::optional<QUuid> EnvironmentsSnapshot::surfaceInUse(StoreSession &session, const Environment &environment)
{
    if (environment.inUseByKind != EnvironmentUserKind::item || !environment.inUseByID)
        return std::nullopt;
    const std::vector<Show> shows = showsOfStory(session, *environment.inUseByID);
    for (auto show = shows.rbegin(); show != shows.rend(); ++show)
        if (!show->verdict)
            return show->surfaceID;
    return std::nullopt;
}

std::optional<std::string> EnvironmentsSnapshot::surfaceName(StoreSession &session, const std::optional<QUuid> &id)
{
    if (!id)
        return std::nullopt;
    const std::optional<Surface> surface = session.fetch<Surface>(*id);
    return surface ? std::optional(surface->name) : std::nullopt;
}

QCoro::Task<EnvironmentsSnapshot> EnvironmentsSnapshot::load(std::shared_ptr<ProjectStore> store, fs::path project,
                                                             ProjectQueueSettings settings,
                                                             std::optional<std::vector<std::string>> worktrees,
                                                             std::optional<std::string> branch,
                                                             std::optional<std::int64_t> freeKB, Date now)
{
    const QUuid projectID = store->projectID();
    auto reading = store->perform([=](StoreSession &session) {
        const std::vector<Environment> live = liveEnvironments(session);
        EnvironmentsSnapshot snapshot;
        const std::string checkoutUser = branch ? "Project checkout" + std::string(dot) + *branch : "Project checkout";
        Row checkout{projectID, 0, checkoutUser, std::nullopt, std::nullopt, dash, dash, dash, dash, "", dash,
                     "Checkout", StatusTone::plain, true, project.string(), std::nullopt};
        for (const Environment &environment : live)
            if (environment.index == 0) {
                checkout.id = environment.id;
                checkout.ports = orDash(environment.ports);
                checkout.stack = orDash(environment.stack);
                checkout.simulator = orDash(environment.simulator);
                checkout.surface = orDash(surfaceName(session, environment.surfaceID));
                checkout.path = environment.path;
                break;
            }
        snapshot.rows.push_back(std::move(checkout));

        std::optional<std::set<std::string>> listed;
        if (worktrees) {
            listed.emplace();
            for (const std::string &folder : *worktrees)
                listed->insert(standardizedFolder(folder));
        }

        std::int64_t measured = 0;
        for (const Environment &environment : live) {
            if (environment.index <= 0)
                continue;
            Row row;
            row.id = environment.id;
            row.index = environment.index;
            row.path = environment.path;
            // A row whose user record is gone still shows, with the reason,
            // so one stale reference never hides the whole window.
            try {
                User held = user(session, environment);
                row.inUseBy = std::move(held.name);
                row.note = std::move(held.note);
                row.page = held.page;
            } catch (const QuorlError &gone) {
                row.inUseBy = dash;
                row.warning = gone.message();
            }
            switch (environment.status) {
            case EnvironmentStatus::creating:
                row.status = "Creating";
                row.tone = StatusTone::working;
                break;
            case EnvironmentStatus::removing:
                row.status = "Removing";
                row.tone = StatusTone::working;
                row.note = joinedDotted(row.note, "in housekeeping");
                break;
            default:
                if (environment.mode == EnvironmentMode::worktree && listed
                    && !listed->contains(standardizedFolder(environment.path))) {
                    row.status = "Missing";
                    row.tone = StatusTone::you;
                } else {
                    row.status = "Up";
                    row.tone = StatusTone::ready;
                }
            }
            const std::optional<QUuid> surface =
                environment.surfaceID ? environment.surfaceID : surfaceInUse(session, environment);
            row.surface = orDash(surfaceName(session, surface));
            row.ports = orDash(environment.ports);
            row.stack = orDash(environment.stack);
            row.simulator = orDash(environment.simulator);
            if (environment.status == EnvironmentStatus::up && environment.setupAt)
                row.up = LifecycleTime::age(*environment.setupAt, now);
            row.disk = environment.diskKB ? LifecycleTime::disk(*environment.diskKB) : dash;
            snapshot.rows.push_back(std::move(row));

            ++snapshot.count;
            if (environment.diskKB) {
                snapshot.disposableKB += *environment.diskKB;
                ++measured;
            }
        }
        if (measured > 0)
            snapshot.averageKB = snapshot.disposableKB / measured;
        if (freeKB && snapshot.averageKB && settings.diskFloorGB)
            snapshot.room = EnvironmentRoom::compute(*freeKB, *settings.diskFloorGB, *snapshot.averageKB);
        snapshot.freeSpaceKB = freeKB;
        snapshot.floorGB = settings.diskFloorGB;
        snapshot.setup = settings.setupCommand;
        snapshot.stop = settings.stopCommand;
        snapshot.provenAt = proven(session);
        return snapshot;
    });
    EnvironmentsSnapshot snapshot = co_await std::move(reading);
    co_return snapshot;
}

} // namespace quorl
