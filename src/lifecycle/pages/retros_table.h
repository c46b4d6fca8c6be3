#pragma once

#include "lifecycle/engine/snapshot/retro_rows.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace quorl {

class AppModel;
class LifecycleTable;
class ProjectStore;

// Every epic that became ready, one row each: its title with the card's
// verdict, the day it became ready, and where its retro stands: a pill
// while the card is not written, else "Act on it" and the tick until the
// card is ticked off, then the tick alone in a muted row. A click on a row
// is the host's to decide. It keeps nothing: a tick reloads the host's
// snapshot, which hands in the new rows.
class RetrosTable final : public QWidget {
    Q_OBJECT
public:
    static constexpr double controlSpacing = 7.2;

    RetrosTable(AppModel &model, std::shared_ptr<ProjectStore> store, std::vector<RetroRow> rows,
                std::function<void(const RetroRow &)> open, QWidget *parent = nullptr);

    // Null while no epic is ready.
    LifecycleTable *table() const { return m_table; }

private:
    QWidget *status(const RetroRow &row) const;

    QPointer<AppModel> m_model;
    std::shared_ptr<ProjectStore> m_store;
    LifecycleTable *m_table = nullptr;
};

} // namespace quorl
