#include "conversations/views/inspector/conversation_inspector_open.h"

#include <QWidget>

namespace quorl {

namespace {

void refreshWatches(QWidget *from)
{
    for (QWidget *widget = from; widget; widget = widget->parentWidget())
        for (auto *watch : widget->findChildren<ConversationInspectorOpenWatch *>(QString(), Qt::FindDirectChildrenOnly))
            watch->refresh();
}

// What one view reported, kept as its child so it leaves with the view.
// The watches above it read again once it has gone: not at once, since the
// tree it leaves may be coming down around it.
class InspectorOpenReport final : public QObject {
    Q_OBJECT
public:
    InspectorOpenReport(QWidget &view, bool open) : QObject(&view), open(open) {}
    ~InspectorOpenReport() override
    {
        // Made only on a widget, whose children leave while it is still one.
        auto *view = static_cast<QWidget *>(parent());
        for (QWidget *widget = view ? view->parentWidget() : nullptr; widget; widget = widget->parentWidget())
            for (auto *watch :
                 widget->findChildren<ConversationInspectorOpenWatch *>(QString(), Qt::FindDirectChildrenOnly))
                QMetaObject::invokeMethod(watch, &ConversationInspectorOpenWatch::refresh, Qt::QueuedConnection);
    }
    bool open;
};

} // namespace

namespace ConversationInspectorOpen {

void report(QWidget &view, bool open)
{
    const auto existing = view.findChildren<InspectorOpenReport *>(QString(), Qt::FindDirectChildrenOnly);
    if (existing.isEmpty())
        new InspectorOpenReport(view, open);
    else
        existing.first()->open = open;
    refreshWatches(&view);
}

bool value(const QWidget &host)
{
    bool combined = defaultValue;
    for (const InspectorOpenReport *report : host.findChildren<InspectorOpenReport *>())
        combined = reduce(combined, report->open);
    return combined;
}

} // namespace ConversationInspectorOpen

ConversationInspectorOpenWatch::ConversationInspectorOpenWatch(QWidget &host)
    : QObject(&host), m_host(host), m_value(ConversationInspectorOpen::value(host))
{
}

void ConversationInspectorOpenWatch::refresh()
{
    const bool now = ConversationInspectorOpen::value(m_host);
    if (now == m_value)
        return;
    m_value = now;
    Q_EMIT changed(now);
}

} // namespace quorl

#include "conversation_inspector_open.moc"
