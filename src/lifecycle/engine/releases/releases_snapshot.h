#pragma once

#include "core/time/date.h"
#include "record/releases/deployment.h"
#include "record/types/stage.h"
#include "record/types/stage_segment.h"
#include "record/vocabulary/vocabulary_work.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class ProjectStore;
struct GateRun;
struct Release;

// Everything the release views show, read whole from the record and git by
// one load and never changed afterwards.
struct ReleasesSnapshot {
    struct ReadyEpic {
        QUuid id;
        std::string title;
        Date readySince;

        bool operator==(const ReadyEpic &) const = default;
    };

    // One epic of a release.
    struct Line {
        enum class Tone { plain, merged, waiting };
        QUuid id;
        std::string title;
        std::int64_t position = 0;
        std::string state;
        Tone tone = Tone::plain;

        bool operator==(const Line &) const = default;
    };

    struct Entry {
        enum class Column { planned, releasing, released };
        QUuid id;
        ReleaseKind kind = ReleaseKind::minor;
        // The version it has, or the one it will get.
        std::string version;
        bool versionFixed = false;
        ReleaseDeploys deploys = ReleaseDeploys::word;
        bool started = false;
        bool underWay = false;
        std::optional<Date> startedAt;
        std::optional<Date> releasedAt;
        Column column = Column::planned;
        std::vector<StageSegment> segments;
        std::vector<Line> lines;
        std::vector<QUuid> deployments;
        std::optional<std::string> waiting;
        std::vector<std::string> warnings;
        ReleaseStage stage = ReleaseStage::planned;
        std::string branch;
        std::optional<std::string> baseCommit;
        std::int64_t testsRun = 0;
        std::optional<double> testSeconds;
        bool testsRunning = false;
        std::optional<QUuid> agent;
        std::optional<QUuid> question;

        // The kind's title and, where one applies, what it waits for or how
        // far its merging is.
        std::string progress() const;

        bool operator==(const Entry &) const = default;
    };

    std::vector<Entry> entries;
    std::vector<ReadyEpic> ready;
    std::vector<Deployment> deployments;
    std::optional<std::string> lastRelease;
    std::map<QUuid, std::string> live;
    Date now;

    // The folder is used for git only; without it the tag and the merge
    // checks are skipped. Any store or tag error fails the whole load.
    static QCoro::Task<ReleasesSnapshot> load(std::shared_ptr<ProjectStore> store,
                                              std::optional<std::filesystem::path> project, Date now);

    std::vector<Entry> entriesIn(Entry::Column column) const;
    // The first entry with the id, or none.
    const Entry *entry(const QUuid &id) const;
    // The release's five stage segments.
    static std::vector<StageSegment> segments(const Release &release, ReleaseStage stage,
                                              const std::optional<GateRun> &gate, bool question);
    // The highest known version below `version`.
    static std::optional<std::string> versionBefore(const std::string &version, const ReleasesSnapshot &snapshot);

    // The content: `now` is left out, so a reload that found nothing new
    // keeps the snapshot it had.
    bool operator==(const ReleasesSnapshot &other) const;
};

} // namespace quorl
