#pragma once

#include "lifecycle/engine/queue/lifecycle_queue.h"

#include <QString>

#include <optional>
#include <string>

class QWidget;

namespace quorl {

struct WorkSnapshot;

// The one short note the Epics page's bar carries about the work queue,
// and its pause button. Values first, so the rules are read without a
// display; the widgets are page-bar controls made from them.
struct QueueNoteLook {
    QString symbol;
    QString text;
    QString help;
    // Drawn in the destructive colour: the queue stopped on a failure.
    bool failed = false;

    bool operator==(const QueueNoteLook &) const = default;
};

// What the notes read of a running queue.
struct QueueReading {
    std::optional<std::string> issue;
    std::optional<QueueHold> hold;
    std::optional<std::string> waiting;
    bool paused = false;

    static QueueReading of(const LifecycleQueue &queue);
};

struct QueuePauseLook {
    QString symbol;
    QString help;
    // In the amber text colour while paused.
    bool amber = false;

    bool operator==(const QueuePauseLook &) const = default;
};

namespace QueueNotes {

// The first queued epic not set for tonight, and when it starts; none
// while the snapshot loads or when no such epic is queued.
std::optional<QueueNoteLook> next(const WorkSnapshot *snapshot);
// The queue's failure, then its waits (when nothing holds it), then the
// next epic, then what holds it.
std::optional<QueueNoteLook> queue(const QueueReading &queue, const WorkSnapshot *snapshot);
QueuePauseLook pause(bool paused);

// Page-bar controls; none when there is no note.
QWidget *noteWidget(const std::optional<QueueNoteLook> &look, QWidget *parent = nullptr);
// Toggles the pause from the state read at the click.
QWidget *pauseButton(LifecycleQueue &queue, QWidget *parent = nullptr);

} // namespace QueueNotes

} // namespace quorl
