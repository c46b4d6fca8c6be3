#pragma once

#include "lifecycle/windows/epic/epic_performance_pane.h"
#include "lifecycle/windows/epic/epic_plan_pane.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"

#include <QVBoxLayout>
#include <QWidget>

namespace quorl::testing {

// The scene's own widget: it holds the views' services and lets the
// panes' reads end before it goes, while the record is still open.
class EpicPaneScene final : public QWidget {
public:
    explicit EpicPaneScene(ViewFixture &fixture)
        : host(fixture.clock, fixture.app.hub, LifecycleReading{nullptr, fixture.london, "/home/ann"})
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
    }
    ~EpicPaneScene() override { settle(); }
    void settle()
    {
        waitUntil([this] {
            for (EpicPlanPane *pane : findChildren<EpicPlanPane *>())
                if (pane->loading())
                    return false;
            for (EpicPerformancePane *pane : findChildren<EpicPerformancePane *>())
                if (pane->loading())
                    return false;
            return true;
        });
    }
    void show(QWidget *content)
    {
        layout()->addWidget(content);
        settle();
    }
    ConversationViewFixture host;
};

} // namespace quorl::testing
