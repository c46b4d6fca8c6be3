#include "widgets/layout/shown_part.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace quorl {

ShownPart::ShownPart(QWidget &widget, std::function<void()> changed)
    : m_widget(widget), m_changed(std::move(changed))
{
    // Seen before the widget's own handling, so that its show event finds
    // the ancestors followed.
    widget.installEventFilter(this);
}

std::optional<QRect> ShownPart::visible() const
{
    if (!m_clip)
        return std::nullopt;
    return QRect(m_widget.mapFrom(m_clip, QPoint(0, 0)), m_clip->size());
}

bool ShownPart::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_widget) {
        if (event->type() == QEvent::Show) {
            follow();
        } else if (event->type() == QEvent::ParentChange) {
            forget();
            if (m_widget.isVisible())
                follow();
        }
    } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        m_changed();
    }
    return QObject::eventFilter(watched, event);
}

void ShownPart::follow()
{
    forget();
    for (QWidget *ancestor = m_widget.parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        m_followed.push_back(ancestor);
        const auto *area = qobject_cast<QAbstractScrollArea *>(ancestor->parentWidget());
        if ((area && area->viewport() == ancestor) || ancestor->isWindow()) {
            m_clip = ancestor;
            return;
        }
    }
}

void ShownPart::forget()
{
    for (const QPointer<QWidget> &ancestor : std::exchange(m_followed, {}))
        if (ancestor)
            ancestor->removeEventFilter(this);
    m_clip = nullptr;
}

int rowStartingAtOrAbove(const std::vector<int> &tops, int y)
{
    const auto after = std::upper_bound(tops.begin(), tops.end() - 1, y);
    return std::max(0, int(after - tops.begin()) - 1);
}

} // namespace quorl
