#include "lifecycle/views/work/work_peek.h"

#include "widgets/peeks/peek.h"
#include "widgets/style/lifecycle_style.h"

#include <QPainter>
#include <QUuid>
#include <QVBoxLayout>

namespace quorl {

namespace {

// The page's card on the peek's own background, whatever the card paints.
class WorkPeekBacking final : public QWidget {
public:
    explicit WorkPeekBacking(QWidget *card)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(card);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), LifecycleStyle::background.in(palette()));
    }
};

} // namespace

WorkPeek::WorkPeek(QWidget *page, bool wide, std::function<void()> close, SystemMotion *motion)
    : QObject(page), m_close(std::move(close))
{
    m_peek = new LifecycleParts::Peek(
        page, [this](const QUuid &) -> QWidget * { return m_pending ? new WorkPeekBacking(m_pending) : nullptr; },
        motion);
    m_peek->setWide(wide);
    connect(m_peek, &LifecycleParts::Peek::idChanged, this, [this](const std::optional<QUuid> &id) {
        // Closed by the scrim or the dimmed chrome rather than the page:
        // the page clears its open card.
        if (!id && !m_closing && m_close)
            m_close();
    });
}

WorkPeek::~WorkPeek() = default;

void WorkPeek::setCard(QWidget *card)
{
    if (!m_peek || (card && card == m_pending))
        return;
    m_pending = card;
    if (card) {
        // Each card is a peek of its own: a new one comes in as the old goes.
        m_peek->setId(QUuid::createUuid());
        return;
    }
    m_closing = true;
    m_peek->setId(std::nullopt);
    m_closing = false;
}

LifecycleParts::Peek &WorkPeek::peek() const
{
    return *m_peek;
}

QWidget *WorkPeek::card() const
{
    return m_peek && m_peek->id() ? m_pending.data() : nullptr;
}

} // namespace quorl
