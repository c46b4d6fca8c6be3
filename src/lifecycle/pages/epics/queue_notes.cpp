#include "lifecycle/pages/epics/queue_notes.h"

#include "lifecycle/engine/queue/lifecycle_queue.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/page_bar.h"

#include <QPointer>

#include <algorithm>

namespace quorl {

QueueReading QueueReading::of(const LifecycleQueue &queue)
{
    return {queue.issue(), queue.hold(), queue.waiting(), queue.state().paused};
}

std::optional<QueueNoteLook> QueueNotes::next(const WorkSnapshot *snapshot)
{
    if (!snapshot)
        return std::nullopt;
    // Looked at in place: a copy of every queued epic, their phases and
    // story lists with them, cost the main thread milliseconds at each of
    // the board's loads.
    const std::vector<const EpicEntry *> queued = snapshot->queuedEntries();
    const auto first = std::find_if(queued.begin(), queued.end(), [](const EpicEntry *epic) { return !epic->tonight; });
    if (first == queued.end())
        return std::nullopt;
    const EpicEntry &epic = **first;
    const QString title = QString::fromStdString(epic.title);
    QString text = title + QStringLiteral(" next");
    if (const std::optional<std::string> start = snapshot->expectedStart(epic))
        text += QStringLiteral(", ") + QString::fromStdString(*start);
    const std::optional<EpicEntry> ahead = snapshot->ahead(epic);
    const QString help = ahead ? title + QStringLiteral(" starts when ") + QString::fromStdString(ahead->title)
                                     + QStringLiteral(" is released")
                               : title + QStringLiteral(" is starting");
    return QueueNoteLook{QStringLiteral("paperplane"), text, help, false};
}

std::optional<QueueNoteLook> QueueNotes::queue(const QueueReading &queue, const WorkSnapshot *snapshot)
{
    if (queue.issue)
        return QueueNoteLook{QStringLiteral("exclamationmark.triangle"), QStringLiteral("Queue stopped"),
                             QString::fromStdString(*queue.issue), true};
    if (!queue.hold && queue.waiting)
        return QueueNoteLook{QStringLiteral("hourglass"), QStringLiteral("Queue waiting"),
                             QString::fromStdString(*queue.waiting), false};
    if (!queue.hold)
        return next(snapshot);
    const QString text = QString::fromStdString(queue.hold->text());
    return QueueNoteLook{
        queue.hold->kind == QueueHold::Kind::paused ? QStringLiteral("pause") : QStringLiteral("hand.raised"), text,
        queue.waiting ? QString::fromStdString(*queue.waiting) : text, false};
}

QueuePauseLook QueueNotes::pause(bool paused)
{
    if (paused)
        return {QStringLiteral("play"), QStringLiteral("Resume the queue"), true};
    return {QStringLiteral("pause"), QStringLiteral("Pause the queue"), false};
}

QWidget *QueueNotes::noteWidget(const std::optional<QueueNoteLook> &look, QWidget *parent)
{
    if (!look)
        return nullptr;
    QWidget *note = PageBar::note(look->symbol, look->text, look->help, parent);
    note->setObjectName(QStringLiteral("queueNote"));
    if (look->failed) {
        for (ThemedLabel *label : note->findChildren<ThemedLabel *>())
            label->setColour(LifecycleStyle::destructive);
        for (SymbolView *symbol : note->findChildren<SymbolView *>())
            symbol->setColour(LifecycleStyle::destructive);
    }
    return note;
}

QWidget *QueueNotes::pauseButton(LifecycleQueue &queue, QWidget *parent)
{
    const QueuePauseLook look = pause(queue.state().paused);
    std::optional<QColor> colour;
    if (look.amber)
        colour = QColor::fromRgba(LifecycleStyle::amberText.light);
    QPointer<LifecycleQueue> watched(&queue);
    QWidget *button = PageBar::icon(look.symbol, look.help, colour, [watched] {
        if (watched)
            watched->setPaused(!watched->state().paused);
    }, parent);
    button->setObjectName(QStringLiteral("queuePause"));
    return button;
}

} // namespace quorl
