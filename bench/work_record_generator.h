#pragma once

#include "core/notification_hub.h"

#include <QTemporaryDir>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <vector>

namespace quorl {

class ProjectStore;
class StoreSession;

// How large a generated project record is at the benchmarks' scale of 1;
// the generator multiplies the counts of epics, stories, open inputs,
// stretches and events by the scale (bench_scale.h).
struct WorkRecordSize {
    int epics = 200;
    int phasesPerEpic = 4;
    int stories = 2000;
    int subtasksPerStory = 2;
    int openInputs = 1000;
    int stretches = 20'000;
    int events = 10'000;
};

// What the generator made, for benchmarks that look records up.
struct GeneratedWork {
    std::vector<QUuid> epics;
    std::vector<QUuid> phases;
    std::vector<QUuid> stories;
    std::vector<QUuid> conversations;
};

// Fills a migrated record with the work of a long-lived project: epics in
// every board column with phases, stories in them and outside them with
// subtasks, shows, selected tests and scopes, open inputs of every kind,
// stretches with tokens and history events. The same size always gives
// the same shape; call it inside one transaction.
GeneratedWork generateWorkRecord(StoreSession &session, const WorkRecordSize &size = {});

// A project record of the generated size in a folder of its own, filled
// before any timing.
struct LargeProject {
    explicit LargeProject(const WorkRecordSize &size = {});
    ~LargeProject();

    QTemporaryDir directory;
    NotificationHub hub;
    std::shared_ptr<ProjectStore> store;
    GeneratedWork made;
};

} // namespace quorl
