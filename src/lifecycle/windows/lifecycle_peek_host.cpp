#include "lifecycle/windows/lifecycle_peek_host.h"

#include "app/model/app_model.h"
#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"
#include "record/project_store.h"
#include "widgets/peeks/peek.h"
#include "window_kit/project_scoped.h"

namespace quorl {

LifecyclePeekHost::LifecyclePeekHost(AppModel &model, LifecycleOverviewModel &lifecycle, QWidget *content,
                                     std::function<DecisionServices()> makeServices, SystemMotion *motion)
    : QObject(content), m_model(&model), m_lifecycle(&lifecycle), m_makeServices(std::move(makeServices))
{
    m_peek = new LifecycleParts::Peek(
        content,
        [this](const QUuid &id) -> QWidget * {
            if (!m_model || !m_model->record())
                return nullptr;
            QPointer<LifecycleOverviewModel> lifecycle = m_lifecycle;
            return new InputPopout(*m_model, m_model->record(), id, false,
                                   [lifecycle] {
                                       if (lifecycle)
                                           lifecycle->setPeek(std::nullopt);
                                   },
                                   m_makeServices());
        },
        motion);
    // The backdrop closes the peek by itself: the overview follows.
    connect(m_peek, &LifecycleParts::Peek::idChanged, this, [this](const std::optional<QUuid> &id) {
        if (!id && m_lifecycle && m_lifecycle->peek())
            m_lifecycle->setPeek(std::nullopt);
    });
    connect(&lifecycle, &LifecycleOverviewModel::published, this, [this] { follow(); });
    followChanges(this, model, [this] { follow(); });
    follow();
}

LifecyclePeekHost::~LifecyclePeekHost() = default;

LifecycleParts::Peek &LifecyclePeekHost::peek() const
{
    return *m_peek;
}

InputPopout *LifecyclePeekHost::popout() const
{
    if (!m_peek || !m_peek->popout())
        return nullptr;
    return qobject_cast<InputPopout *>(m_peek->popout());
}

void LifecyclePeekHost::follow()
{
    if (!m_peek)
        return;
    const bool open = m_model && m_model->record() && m_lifecycle;
    m_peek->setId(open ? m_lifecycle->peek() : std::nullopt);
}

} // namespace quorl
