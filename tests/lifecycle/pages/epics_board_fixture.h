#pragma once

#include "conversation_tools_fixture.h"

#include "app/model/app_model.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "record/project_store.h"
#include "record/types/epic.h"
#include "record_builders.h"
#include "support/run_task.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>

#include <cstdint>
#include <string>
#include <vector>

namespace quorl::testing {

// Drops `text` on `card` as a drag delivers it: the card that takes the
// drag's entry is the one the drop goes to. True when the drop is taken.
inline bool epicsBoardDrop(QWidget &card, const QString &text)
{
    QMimeData mime;
    mime.setText(text);
    QDragEnterEvent enter(QPoint(4, 4), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&card, &enter);
    QDropEvent drop(QPointF(4, 4), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&card, &drop);
    return drop.isAccepted();
}

// An open project whose record holds queued epics, read back through the
// work snapshot.
class EpicsBoardFixture : public ConversationToolsTest {
protected:
    void SetUp() override
    {
        ConversationToolsTest::SetUp();
        open();
    }
    Epic queuedEpic(const std::string &title, std::int64_t order)
    {
        Epic epic = epicRecord(title);
        epic.signedOffAt = clock.now();
        epic.buildStartedAt = clock.now();
        epic.queueOrder = order;
        return runTask(store().insert(std::move(epic)));
    }
    WorkSnapshot snapshot()
    {
        return runTask(WorkSnapshot::load(session->record(), clock.now(), std::nullopt));
    }
    // The queued epics' titles in the record's order.
    std::vector<std::string> queue()
    {
        std::vector<std::string> titles;
        for (const EpicEntry &epic : snapshot().queued())
            titles.push_back(epic.title);
        return titles;
    }
};

} // namespace quorl::testing
