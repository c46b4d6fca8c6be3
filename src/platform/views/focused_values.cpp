#include "platform/views/focused_values.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace quorl {

namespace {

// The values one view published, kept as its child so they leave with it.
class FocusedValuePublication final : public QObject {
    Q_OBJECT
public:
    FocusedValuePublication(QWidget *view, FocusedValues values) : QObject(view), values(std::move(values)) {}
    FocusedValues values;
};

template<typename T>
void takeMissing(T &into, const T &from)
{
    if (!into)
        into = from;
}

void merge(FocusedValues &into, const FocusedValues &from)
{
    takeMissing(into.composerEditor, from.composerEditor);
    takeMissing(into.transcriptViewport, from.transcriptViewport);
    takeMissing(into.conversationCommands, from.conversationCommands);
    takeMissing(into.projectSession, from.projectSession);
    takeMissing(into.governanceEditor, from.governanceEditor);
}

} // namespace

void publishFocusedValues(QWidget *view, FocusedValues values)
{
    const auto existing = view->findChildren<FocusedValuePublication *>(QString(), Qt::FindDirectChildrenOnly);
    if (!existing.isEmpty()) {
        existing.first()->values = std::move(values);
        return;
    }
    new FocusedValuePublication(view, std::move(values));
}

FocusedValues focusedValuesOf(const QWidget *window)
{
    FocusedValues values;
    if (!window)
        return values;
    const auto publications = window->findChildren<FocusedValuePublication *>();
    // The focus widget's own chain goes first, innermost view first.
    for (const QWidget *view = window->focusWidget(); view; view = view->parentWidget()) {
        for (const FocusedValuePublication *publication : publications) {
            if (publication->parent() == view)
                merge(values, publication->values);
        }
        if (view == window)
            break;
    }
    for (const FocusedValuePublication *publication : publications)
        merge(values, publication->values);
    return values;
}

FocusedValueTracker::FocusedValueTracker(QObject *parent) : QObject(parent)
{
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &FocusedValueTracker::changed);
}

FocusedValues FocusedValueTracker::current() const
{
    return focusedValuesOf(QApplication::activeWindow());
}

} // namespace quorl

#include "focused_values.moc"
