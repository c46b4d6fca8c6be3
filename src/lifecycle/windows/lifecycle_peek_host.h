#pragma once

#include "lifecycle/windows/decision/input_popout.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace quorl {

class AppModel;
class LifecycleOverviewModel;
class SystemMotion;

namespace LifecycleParts {
class Peek;
}

// The decision peek over a project's workspace: the decision view of the
// input the overview model names in its peek, on a card that rises over
// the content while the record is open; otherwise nothing, and clicks
// reach the workspace. Each input id is a card of its own, so another id
// brings a fresh view. A click on the backdrop, the view's own close and
// a verdict sent all clear the overview's peek.
class LifecyclePeekHost final : public QObject {
    Q_OBJECT
public:
    // `content` is the area the peek covers; `motion` may be null.
    LifecyclePeekHost(AppModel &model, LifecycleOverviewModel &lifecycle, QWidget *content,
                      std::function<DecisionServices()> makeServices, SystemMotion *motion = nullptr);
    ~LifecyclePeekHost() override;

    LifecycleParts::Peek &peek() const;
    // The decision view on the card, none while the peek is closed.
    InputPopout *popout() const;

private:
    void follow();

    QPointer<AppModel> m_model;
    QPointer<LifecycleOverviewModel> m_lifecycle;
    std::function<DecisionServices()> m_makeServices;
    QPointer<LifecycleParts::Peek> m_peek;
};

} // namespace quorl
