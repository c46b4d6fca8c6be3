#include "lifecycle/engine/queue/lifecycle_queue.h"

#include "core/quorl_error.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/snapshot/lifecycle_warnings.h"
#include "project/project_queue_settings.h"
#include "record/operations/finding_operations.h"
#include "record/operations/stage_completion_operations.h"
#include "record/operations/stretch_operations.h"
#include "record/project_store.h"
#include "record/queries/history_queries.h"
#include "record/queries/person_queries.h"
#include "record/queries/proof_queries.h"
#include "record/queries/resolution_filter.h"
#include "record/queries/stage_completion.h"
#include "record/queries/work_queries.h"
#include "record/releases/release.h"
#include "record/releases/release_queries.h"
#include "record/setup/scope.h"
#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/party.h"
#include "record/types/phase.h"
#include "record/types/stretch.h"
#include "workspace/workspace_worktrees.h"

#include <QDateTime>

#include <algorithm>
#include <cstdio>

namespace quorl {

namespace {

qint64 msOf(Date date)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
}

Date dateOf(qint64 ms)
{
    return Date(std::chrono::milliseconds(ms));
}

bool hexadecimal(const std::string &text)
{
    return (text.size() == 40 || text.size() == 64)
           && std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::string tonightTitle(const std::vector<Item> &stories)
{
    std::string title = "Tonight: " + stories[0].title;
    if (stories.size() >= 2)
        title += ", " + stories[1].title;
    if (stories.size() >= 3)
        title += " and " + std::to_string(stories.size() - 2) + " more";
    return title;
}

} // namespace

std::string LifecycleQueue::day(Date date, const QTimeZone &zone)
{
    const QDate local = QDateTime::fromMSecsSinceEpoch(msOf(date), zone).date();
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.year(), local.month(), local.day());
    return text;
}

std::optional<Date> LifecycleQueue::tonightStart(const ProjectQueueSettings &settings, Date now, const QTimeZone &zone)
{
    if (!settings.tonightAt)
        return std::nullopt;
    const std::optional<ProjectQueueSettings::Clock> clock = ProjectQueueSettings::clock(*settings.tonightAt);
    if (!clock || !zone.isValid())
        return std::nullopt;
    const QDate date = QDateTime::fromMSecsSinceEpoch(msOf(now), zone).date();
    // The wall time read as if it were UTC; the instant sought is it less
    // the zone's offset at that instant.
    const QDateTime wall(date, QTime(clock->hour, clock->minute), QTimeZone::utc());
    const int before = zone.offsetFromUtc(wall.addSecs(-14 * 3600));
    const int after = zone.offsetFromUtc(wall.addSecs(14 * 3600));
    std::optional<qint64> first;
    for (int offset : {before, after}) {
        const QDateTime candidate = wall.addSecs(-offset);
        if (zone.offsetFromUtc(candidate) != offset)
            continue;
        const qint64 ms = candidate.toMSecsSinceEpoch();
        if (!first || ms < *first)
            first = ms;
    }
    if (first)
        return dateOf(*first);
    // The clock skips the time: the first instant after the jump.
    const QTimeZone::OffsetData jump = zone.nextTransition(wall.addSecs(-std::max(before, after)));
    if (!jump.atUtc.isValid())
        return std::nullopt;
    return dateOf(jump.atUtc.toMSecsSinceEpoch());
}

QCoro::Task<std::optional<std::string>> LifecycleQueue::verifiedCommit(std::optional<std::string> stored)
{
    if (!stored || !hexadecimal(*stored))
        co_return std::nullopt;
    const std::vector<std::string> arguments{"rev-parse", "--verify", "--quiet", *stored + "^{commit}"};
    std::optional<std::string> verified;
    try {
        verified = co_await LifecycleEngine::git(m_project, arguments);
    } catch (...) {
        verified.reset();
    }
    co_return verified;
}

QCoro::Task<void> LifecycleQueue::warnChangesOnMain(LifecycleEngine &engine)
{
    const std::shared_ptr<bool> alive = m_alive;
    const auto store = m_store;
    std::string tip;
    try {
        const std::string branch = co_await engine.worktrees().defaultBranch(m_project);
        goOn(alive);
        const std::vector<std::string> arguments{"rev-parse", "--verify", "refs/heads/" + branch};
        tip = co_await LifecycleEngine::git(m_project, arguments);
    } catch (const Stopped &) {
        throw;
    } catch (...) {
        co_return;
    }
    goOn(alive);
    if (m_state.mainSeen == tip)
        co_return;
    // A stored value that is no commit id never reaches git: the look
    // starts afresh from the tip.
    const std::optional<std::string> seen = co_await verifiedCommit(m_state.mainSeen);
    goOn(alive);
    if (!seen) {
        remember(tip);
        co_return;
    }
    std::string log;
    bool logged = false;
    try {
        // The person's log.showSignature would print lines about signatures
        // among the commits, and their encoding setting would recode subjects.
        const std::vector<std::string> arguments{"log", "--first-parent", "--no-show-signature", "--encoding=UTF-8",
                                                 "--format=%H%x1f%s", "--end-of-options", *seen + ".." + tip};
        log = co_await LifecycleEngine::git(m_project, arguments);
        logged = true;
    } catch (...) {
        logged = false;
    }
    // Keep what was seen, so these commits are looked at again.
    if (!logged)
        co_return;
    goOn(alive);

    struct Accounting {
        std::set<std::string> commits;
        std::vector<Release> releases;
    };
    auto pending1 = store->perform([](StoreSession &session) {
        Accounting found;
        for (const Event &event : session.list<Event>(false))
            if ((event.kind == EventKind::merged || event.kind == EventKind::released) && event.commitSHA)
                found.commits.insert(*event.commitSHA);
        for (Release &release : releases(session))
            if (release.baseCommit && release.releasedCommit)
                found.releases.push_back(std::move(release));
        return found;
    });
    Accounting accounting = co_await std::move(pending1);
    goOn(alive);
    for (const Release &release : accounting.releases) {
        const std::optional<std::string> base = co_await verifiedCommit(release.baseCommit);
        goOn(alive);
        const std::optional<std::string> released = co_await verifiedCommit(release.releasedCommit);
        goOn(alive);
        if (!base || !released) {
            const std::string detail = "A stored commit of this release is not a commit of the project, so the "
                                       "release's commits are not counted as released.";
            auto pending2 = store->perform([id = release.id, detail](StoreSession &session) {
                if (!LifecycleWarnings::raised(eventsFor(session, id), detail))
                    warn(session, EventSubjectKind::release, id, detail, std::nullopt);
            });
            co_await std::move(pending2);
            goOn(alive);
            continue;
        }
        std::string listed;
        try {
            const std::vector<std::string> arguments{"rev-list", "--end-of-options", *base + ".." + *released};
            listed = co_await LifecycleEngine::git(m_project, arguments);
        } catch (...) {
            goOn(alive);
            continue;
        }
        goOn(alive);
        std::size_t start = 0;
        while (start < listed.size()) {
            const std::size_t end = std::min(listed.find('\n', start), listed.size());
            if (end > start)
                accounting.commits.insert(listed.substr(start, end - start));
            start = end + 1;
        }
    }

    const std::vector<LifecycleWarnings::MainCommit> commits = LifecycleWarnings::mainCommits(log);
    const QUuid project = store->projectID();
    auto pending3 = store->perform([project](StoreSession &session) { return eventsFor(session, project); });
    const std::vector<Event> already =
        co_await std::move(pending3);
    goOn(alive);
    for (const LifecycleWarnings::Warning &warning :
         LifecycleWarnings::changeOnMain(commits, accounting.commits, project, already)) {
        auto pending4 = store->perform([warning](StoreSession &session) {
            return warn(session, warning.subjectKind, warning.subjectID, warning.detail, warning.commit);
        });
        co_await std::move(pending4);
        goOn(alive);
    }
    remember(tip);
}

QCoro::Task<std::vector<Item>> LifecycleQueue::unallocated()
{
    const auto store = m_store;
    auto pending5 = store->perform([](StoreSession &session) {
        const Stage merged = Stage::story(StoryStage::merged);
        std::vector<Item> kept;
        for (Item &item : items(session, ResolutionFilter::resolved(Resolution::story))) {
            if (item.epicID || item.developerConversationID)
                continue;
            const auto completions = completionsOf(session, StageSubject::story(item.id), false);
            if (std::any_of(completions.begin(), completions.end(),
                            [&](const StageCompletion &c) { return c.stage == merged; }))
                continue;
            kept.push_back(std::move(item));
        }
        return kept;
    });
    std::vector<Item> stories = co_await std::move(pending5);
    const auto weight = [](ItemPriority priority) {
        switch (priority) {
        case ItemPriority::high:
            return 0;
        case ItemPriority::normal:
            return 1;
        case ItemPriority::low:
            return 2;
        case ItemPriority::unsorted:
            break;
        }
        return 3;
    };
    std::stable_sort(stories.begin(), stories.end(), [&](const Item &a, const Item &b) {
        if (weight(a.priority) != weight(b.priority))
            return weight(a.priority) < weight(b.priority);
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.createdAt < b.createdAt;
    });
    co_return stories;
}

QCoro::Task<std::set<QUuid>> LifecycleQueue::scopesChanging(std::optional<Epic> epic)
{
    if (!epic)
        co_return std::set<QUuid>{};
    const auto store = m_store;
    auto pending6 = store->perform([id = epic->id](StoreSession &session) {
        std::set<QUuid> scopes;
        for (const Item &item : storiesOfEpic(session, id))
            if (item.isStory())
                for (const Scope &scope : scopesOfItem(session, item.id))
                    scopes.insert(scope.id);
        return scopes;
    });
    co_return co_await std::move(pending6);
}

QCoro::Task<bool> LifecycleQueue::touches(Item item, std::set<QUuid> scopes)
{
    if (scopes.empty())
        co_return false;
    const auto store = m_store;
    auto pending7 = store->perform([id = item.id, scopes](StoreSession &session) {
        const auto linked = scopesOfItem(session, id);
        return std::any_of(linked.begin(), linked.end(), [&](const Scope &scope) { return scopes.contains(scope.id); });
    });
    co_return co_await std::move(pending7);
}

QCoro::Task<void> LifecycleQueue::groupTonight(Date at)
{
    const std::shared_ptr<bool> alive = m_alive;
    const auto store = m_store;
    const std::vector<Epic> epics = co_await store->list<Epic>();
    goOn(alive);
    std::set<QUuid> changing;
    for (const Epic &epic : epics) {
        if (!epic.pickedUpAt || epic.tonight)
            continue;
        auto pending8 = store->perform([id = epic.id](StoreSession &session) { return epicReleased(session, id); });
        const std::optional<Date> released =
            co_await std::move(pending8);
        goOn(alive);
        if (released)
            continue;
        const std::set<QUuid> scopes = co_await scopesChanging(epic);
        goOn(alive);
        changing.insert(scopes.begin(), scopes.end());
    }
    const std::vector<Item> candidates = co_await unallocated();
    goOn(alive);
    std::vector<Item> kept;
    for (const Item &story : candidates) {
        if (!story.readyTonight)
            continue;
        const bool clashes = co_await touches(story, changing);
        goOn(alive);
        if (!clashes)
            kept.push_back(story);
    }
    goOn(alive);
    if (kept.empty())
        co_return;
    // One transaction: an epic that stands queued for tonight always has
    // its phase and its stories, or is not there at all.
    Epic epic(std::nullopt, tonightTitle(kept), "Grouped by Quorl from the stories marked ready for tonight.", "",
              std::nullopt, std::nullopt, at, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
              std::nullopt, true, false, false);
    auto pending9 = store->transaction([epic, kept](StoreSession &session) mutable {
        std::optional<std::int64_t> largest;
        for (const Epic &other : session.list<Epic>(false))
            if (other.queueOrder)
                largest = std::max(largest.value_or(*other.queueOrder), *other.queueOrder);
        epic.queueOrder = largest ? *largest + 1 : 1;
        const Epic stored = session.insert(epic);
        const Phase phase = session.insert(Phase(stored.id, 0, "Tonight", "The ready stories, together"));
        std::int64_t order = 0;
        for (Item story : kept) {
            story.epicID = stored.id;
            story.phaseID = phase.id;
            story.planOrder = order++;
            session.update(story);
        }
        completeRow(session, Stage::epic(EpicStage::proposal), stored.id, Party::quorl());
    });
    co_await std::move(pending9);
    goOn(alive);
}

QCoro::Task<std::optional<QueueHold>> LifecycleQueue::holdNow(std::vector<Epic> running, std::vector<Epic> queued,
                                                              std::vector<Epic> epics,
                                                              std::map<QUuid, SetupPart> held, Date at)
{
    const std::shared_ptr<bool> alive = m_alive;
    const auto store = m_store;
    if (m_state.paused)
        co_return QueueHold::paused();
    // The newest recent failure; equal times give the lowest id, so the hold
    // shown never varies between ticks.
    const Failure *newest = nullptr;
    for (const auto &[id, entry] : failed)
        if (entry.holdsAt(at, retryAfter) && (!newest || entry.at > newest->at))
            newest = &entry;
    if (newest)
        co_return QueueHold::setup(newest->why);
    if (!held.empty())
        co_return QueueHold::heldForSetup(held.begin()->second);
    const auto openInputs = [store](QUuid id) -> QCoro::Task<std::vector<Input>> {
        auto pending10 = store->perform([id](StoreSession &session) { return inputsAbout(session, id, true); });
        co_return co_await std::move(pending10);
    };
    if (!running.empty()) {
        for (const Epic &epic : running) {
            const std::vector<Input> open = co_await openInputs(epic.id);
            goOn(alive);
            if (!anyGreenLight(open))
                co_return std::nullopt;
        }
        co_return QueueHold::signOff(running.front().title);
    }
    if (std::any_of(queued.begin(), queued.end(), [](const Epic &epic) { return !epic.tonight; }))
        co_return std::nullopt;
    for (const Epic &epic : epics) {
        if (epic.buildStartedAt)
            continue;
        const std::vector<Input> open = co_await openInputs(epic.id);
        goOn(alive);
        if (anyGreenLight(open))
            co_return QueueHold::signOff(epic.title);
        if (epic.signedOffAt)
            co_return QueueHold::startBuild(epic.title);
    }
    co_return std::nullopt;
}

QCoro::Task<void> LifecycleQueue::writeStopped(bool stopped)
{
    const std::shared_ptr<bool> alive = m_alive;
    const auto store = m_store;
    const QUuid project = store->projectID();
    const Date at = now();
    // Looked at and written in one store job: two looks at once (a tick by
    // hand beside the queue's own) would otherwise both find no stopped
    // stretch open and both open one.
    auto job = store->perform([project, at, stopped](StoreSession &session) {
        const std::vector<Stretch> stretches = stretchesFor(session, project);
        const bool open = std::any_of(stretches.begin(), stretches.end(), [](const Stretch &stretch) {
            return stretch.kind == StretchKind::stopped && stretch.isOpen();
        });
        if (open == stopped)
            return;
        if (stopped)
            openStretch(session, project, StretchKind::stopped, StretchSubjectKind::queue, project, at);
        else
            closeStretchNoEarlierThanStart(session, StretchKind::stopped, StretchSubjectKind::queue, project, at);
    });
    co_await std::move(job);
    goOn(alive);
}

} // namespace quorl
