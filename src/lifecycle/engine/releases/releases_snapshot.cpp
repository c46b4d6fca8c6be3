#include "lifecycle/engine/releases/releases_snapshot.h"

#include "core/text/joined_text.h"
#include "record/database/live_select.h"
#include "record/project_store.h"
#include "record/queries/epic_progress.h"
#include "record/queries/history_queries.h"
#include "record/queries/progress_queries.h"
#include "record/queries/proof_queries.h"
#include "record/queries/stage_completion.h"
#include "record/queries/stage_segments.h"
#include "record/queries/work_queries.h"
#include "record/releases/release.h"
#include "record/releases/release_epic.h"
#include "record/releases/release_queries.h"
#include "record/releases/release_stage.h"
#include "record/releases/release_version.h"
#include "record/setup/environment.h"
#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/types/gate_run.h"
#include "record/types/gate_run_test.h"
#include "record/types/input.h"
#include "record/vocabulary/stage_bar_text.h"
#include "workspace/workspace_worktrees.h"

#include <algorithm>
#include <set>

namespace quorl {

namespace {

namespace fs = std::filesystem;

constexpr ReleaseStage releaseStages[] = {ReleaseStage::planned, ReleaseStage::build, ReleaseStage::tests,
                                          ReleaseStage::deploy, ReleaseStage::released};

// What the store gives for one release; the lines' merge checks come after,
// from git.
struct ReadRelease {
    Release release;
    ReleasesSnapshot::Entry entry;
    // Per line: the epic's branch when a merge check applies.
    std::vector<std::optional<std::string>> mergeBranches;
    // The latest release gate run's span, measured up to `now` while it runs.
    std::optional<Date> runStart;
    std::optional<Date> runEnd;
};

struct StoreRead {
    std::vector<Deployment> deployments;
    std::vector<ReleasesSnapshot::ReadyEpic> ready;
    std::vector<ReadRelease> releases;
};

// When each epic first passed its gate, by the completions that still
// stand, in one statement rather than one for each epic.
std::map<QUuid, Date> gatesPassed(StoreSession &session)
{
    const Stage gate = Stage::epic(EpicStage::gate);
    std::map<QUuid, Date> passed;
    for (const StageCompletion &completion :
         selectLive<StageCompletion>(session, "subject_kind = ? AND stage = ? AND voided_at IS NULL",
                                     "completed_at, created_at, rowid",
                                     {sql(gate.subjectKind()), SQLValue(std::string(gate.rawValue()))}))
        passed.try_emplace(completion.subjectID, completion.completedAt);
    return passed;
}

StoreRead readReleases(StoreSession &session, const std::optional<ReleaseVersion> &last, bool withFolder)
{
    StoreRead read;
    const std::vector<Epic> epics = session.list<Epic>();
    std::map<QUuid, std::string> titles;
    std::map<QUuid, QUuid> environments;
    for (const Epic &epic : epics) {
        titles[epic.id] = epic.title;
        if (epic.environmentID)
            environments[epic.id] = *epic.environmentID;
    }
    read.deployments = deployments(session);
    const std::vector<Release> all = releases(session);
    std::set<QUuid> held;
    for (const Release &release : all)
        for (const ReleaseEpic &link : epicsOfRelease(session, release.id))
            held.insert(link.epicID);

    std::map<QUuid, bool> gated;
    std::map<QUuid, std::string> stageTexts;
    const std::map<QUuid, Date> released = epicReleaseTimes(session);
    const std::map<QUuid, Date> passedGate = gatesPassed(session);
    for (const Epic &epic : epics) {
        if (!epic.buildStartedAt || released.contains(epic.id))
            continue;
        const auto passed = passedGate.find(epic.id);
        gated[epic.id] = passed != passedGate.end();
        if (passed == passedGate.end()) {
            // Only a release's line shows the stage text, and an epic's
            // progress is the dearest read of the load: a project builds
            // many epics while few of them stand in a release.
            if (held.contains(epic.id))
                stageTexts[epic.id] = StageBarText::compressed(StageSegments::epic(epicProgress(session, epic.id)));
            continue;
        }
        if (!held.contains(epic.id))
            read.ready.push_back({epic.id, epic.title, passed->second});
    }
    std::stable_sort(read.ready.begin(), read.ready.end(),
                     [](const auto &a, const auto &b) { return a.readySince < b.readySince; });

    std::vector<Release> ordered = releasesInOrder(session);
    std::vector<Release> out;
    std::copy_if(all.begin(), all.end(), std::back_inserter(out), [](const Release &r) { return r.isReleased(); });
    std::stable_sort(out.begin(), out.end(),
                     [](const Release &a, const Release &b) { return *a.releasedAt > *b.releasedAt; });
    std::optional<QUuid> current;
    for (const Release &release : ordered)
        if (release.isUnderWay()) {
            current = release.id;
            break;
        }
    ordered.insert(ordered.end(), out.begin(), out.end());

    const std::map<QUuid, ReleaseVersion> versions = plannedVersions(session, last);
    for (const Release &release : ordered) {
        ReadRelease one{release, {}, {}, std::nullopt, std::nullopt};
        ReleasesSnapshot::Entry &entry = one.entry;
        entry.id = release.id;
        entry.version = versions.at(release.id).description();
        const std::vector<ReleaseEpic> links = epicsOfRelease(session, release.id);
        entry.stage = releaseStage(session, release.id);
        const std::optional<GateRun> run = releaseGateRun(session, release.id);
        std::vector<std::string> notReady;
        for (const ReleaseEpic &link : links) {
            ReleasesSnapshot::Line line;
            line.id = link.epicID;
            const auto title = titles.find(link.epicID);
            line.title = title == titles.end() ? std::string("An epic") : title->second;
            line.position = link.position;
            std::optional<std::string> mergeBranch;
            const auto standing = gated.find(link.epicID);
            if (release.isReleased()) {
                line.state = "Released";
                line.tone = ReleasesSnapshot::Line::Tone::merged;
            } else if (standing != gated.end() && !standing->second) {
                const auto text = stageTexts.find(link.epicID);
                line.state = (text == stageTexts.end() ? std::string("Building") : text->second) + " \u00b7 not ready";
                line.tone = ReleasesSnapshot::Line::Tone::waiting;
                notReady.push_back(line.title);
            } else {
                line.state = "Ready";
                line.tone = ReleasesSnapshot::Line::Tone::plain;
                const auto place = environments.find(link.epicID);
                if (release.isUnderWay() && withFolder && place != environments.end()) {
                    const std::optional<Environment> environment = session.fetch<Environment>(place->second);
                    if (environment && environment->branch)
                        mergeBranch = environment->branch;
                }
            }
            entry.lines.push_back(std::move(line));
            one.mergeBranches.push_back(std::move(mergeBranch));
        }
        if (!release.isReleased() && !release.isUnderWay()) {
            if (links.empty()) {
                entry.waiting = "no epics yet";
            } else if (!notReady.empty()) {
                entry.waiting = "waiting for " + joinedText(notReady, ", ");
            } else if (release.isStarted() && current && *current != release.id) {
                entry.waiting = "after " + versions.at(*current).description();
            }
        }
        entry.column = release.isReleased()  ? ReleasesSnapshot::Entry::Column::released
                       : release.isUnderWay() ? ReleasesSnapshot::Entry::Column::releasing
                                              : ReleasesSnapshot::Entry::Column::planned;
        for (const Deployment &deployment : deploymentsOfRelease(session, release.id))
            entry.deployments.push_back(deployment.id);
        if (release.startedAt)
            for (const Event &event : latestWarnings(session, release.id))
                if (event.at >= *release.startedAt && event.detail)
                    entry.warnings.push_back(*event.detail);
        if (const std::optional<Input> question = personQuestion(session, release.id))
            entry.question = question->id;
        if (run) {
            for (const GateRunTest &result : testsOfGateRun(session, run->id))
                if (result.result != TestResult::skipped)
                    ++entry.testsRun;
            entry.testsRunning = run->isRunning();
        }
        entry.segments = ReleasesSnapshot::segments(release, entry.stage, run, entry.question.has_value());
        entry.baseCommit = release.baseCommit;
        if (run) {
            one.runStart = run->startedAt;
            one.runEnd = run->finishedAt;
        }
        read.releases.push_back(std::move(one));
    }
    return read;
}

} // namespace

QCoro::Task<ReleasesSnapshot> ReleasesSnapshot::load(std::shared_ptr<ProjectStore> store,
                                                     std::optional<fs::path> project, Date now)
{
    WorkspaceWorktrees &worktrees = WorkspaceWorktrees::shared();
    std::optional<ReleaseVersion> last;
    if (project) {
        auto tagging = worktrees.lastReleaseTag(*project);
        const std::optional<std::string> tag = co_await std::move(tagging);
        if (tag)
            last = ReleaseVersion::parse(*tag);
    }
    const bool withFolder = project.has_value();
    auto reading = store->perform(
        [last, withFolder](StoreSession &session) { return readReleases(session, last, withFolder); });
    StoreRead read = co_await std::move(reading);

    ReleasesSnapshot snapshot;
    snapshot.deployments = read.deployments;
    snapshot.ready = read.ready;
    if (last)
        snapshot.lastRelease = last->description();
    snapshot.now = now;
    for (ReadRelease &one : read.releases) {
        Entry entry = std::move(one.entry);
        for (std::size_t index = 0; index < entry.lines.size(); ++index) {
            const std::optional<std::string> &branch = one.mergeBranches[index];
            if (!branch || !project || !one.release.version)
                continue;
            bool merged = false;
            try {
                auto checking = worktrees.isMerged(*project, *branch, "release/" + *one.release.version);
                merged = co_await std::move(checking);
            } catch (...) {
                // A failed check reads as not merged yet.
            }
            if (merged) {
                entry.lines[index].state = "Merged in";
                entry.lines[index].tone = Line::Tone::merged;
            }
        }
        // A run that starts after now (the clock was set back since, or the
        // record came from a machine whose clock ran ahead) has lasted no
        // time yet, never less.
        if (one.runStart)
            entry.testSeconds =
                std::max(std::chrono::duration<double>(one.runEnd.value_or(now) - *one.runStart).count(), 0.0);
        entry.kind = one.release.kind;
        entry.versionFixed = one.release.version.has_value();
        entry.deploys = one.release.deploys;
        entry.started = one.release.isStarted();
        entry.underWay = one.release.isUnderWay();
        entry.startedAt = one.release.startedAt;
        entry.releasedAt = one.release.releasedAt;
        entry.branch = "release/" + entry.version;
        entry.agent = one.release.agentConversationID;
        if (one.release.isReleased())
            for (const QUuid &deployment : entry.deployments)
                snapshot.live.emplace(deployment, entry.version);
        snapshot.entries.push_back(std::move(entry));
    }
    co_return snapshot;
}

std::vector<ReleasesSnapshot::Entry> ReleasesSnapshot::entriesIn(Entry::Column column) const
{
    std::vector<Entry> found;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(found),
                 [column](const Entry &entry) { return entry.column == column; });
    return found;
}

const ReleasesSnapshot::Entry *ReleasesSnapshot::entry(const QUuid &id) const
{
    for (const Entry &candidate : entries)
        if (candidate.id == id)
            return &candidate;
    return nullptr;
}

std::vector<StageSegment> ReleasesSnapshot::segments(const Release &release, ReleaseStage stage,
                                                     const std::optional<GateRun> &gate, bool question)
{
    std::vector<StageSegment> segments;
    const bool out = release.isReleased();
    for (const ReleaseStage each : releaseStages) {
        StageSegment segment{Stage::release(each), std::nullopt, std::nullopt, SegmentState::todo, title(each),
                             each == stage && !out};
        if (out) {
            segment.state = SegmentState::done;
        } else if (int(each) < int(stage)) {
            segment.state = SegmentState::done;
        } else if (each == stage) {
            switch (each) {
            case ReleaseStage::build:
                segment.state = release.isUnderWay() ? SegmentState::running : SegmentState::next;
                break;
            case ReleaseStage::tests:
                segment.state = gate && gate->result == GateResult::red ? SegmentState::failed : SegmentState::running;
                break;
            case ReleaseStage::deploy:
                segment.state = SegmentState::running;
                break;
            case ReleaseStage::planned:
            case ReleaseStage::released:
                segment.state = SegmentState::next;
                break;
            }
        }
        if (question && release.isUnderWay() && segment.isCurrent) {
            segment.state = SegmentState::current;
            if (each == ReleaseStage::deploy)
                segment.label = "Your word";
        }
        segments.push_back(std::move(segment));
    }
    return segments;
}

std::string ReleasesSnapshot::Entry::progress() const
{
    std::string text = title(kind);
    std::optional<std::string> second;
    if (!started) {
        second = waiting.value_or("not started");
    } else if (waiting) {
        second = waiting;
    } else if (underWay) {
        const auto merged = std::count_if(lines.begin(), lines.end(),
                                          [](const Line &line) { return line.tone == Line::Tone::merged; });
        second = std::to_string(merged) + " of " + std::to_string(lines.size()) + " merged";
    }
    if (second)
        text += " \u00b7 " + *second;
    return text;
}

std::optional<std::string> ReleasesSnapshot::versionBefore(const std::string &version,
                                                           const ReleasesSnapshot &snapshot)
{
    const std::optional<ReleaseVersion> given = ReleaseVersion::parse(version);
    if (!given)
        return snapshot.lastRelease;
    std::vector<std::string> candidates;
    if (snapshot.lastRelease)
        candidates.push_back(*snapshot.lastRelease);
    for (const Entry &entry : snapshot.entries)
        candidates.push_back(entry.version);
    std::optional<ReleaseVersion> best;
    for (const std::string &candidate : candidates) {
        const std::optional<ReleaseVersion> read = ReleaseVersion::parse(candidate);
        if (read && *read < *given && (!best || *read > *best))
            best = read;
    }
    if (!best)
        return std::nullopt;
    return best->description();
}

bool ReleasesSnapshot::operator==(const ReleasesSnapshot &other) const
{
    return entries == other.entries && ready == other.ready && deployments == other.deployments
           && lastRelease == other.lastRelease && live == other.live;
}

} // namespace quorl
