#pragma once

#include "lifecycle/engine/snapshot/work_snapshot.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QVBoxLayout;

namespace quorl {

class ProjectStore;
class WorkPaneHeader;

// A pane of the epic window that reads something of its epic again for
// every snapshot value the window hands in. What is on screen stays until a
// read ends, and only the read of the newest snapshot may replace it, so a
// slow read of an older record never puts stale content back; a failed read
// keeps what was read before beside its sentence.
class EpicReadPane : public QWidget {
    Q_OBJECT
public:
    ~EpicReadPane() override;

    // An equal snapshot reads nothing again.
    void setSnapshot(std::shared_ptr<const WorkSnapshot> snapshot, EpicEntry epic);

    const std::optional<std::string> &error() const { return m_error; }
    bool loading() const { return m_loading; }
    WorkPaneHeader *header() const { return m_header; }

Q_SIGNALS:
    // After a read has set what it read or the error.
    void readEnded();

protected:
    EpicReadPane(std::shared_ptr<ProjectStore> store, std::shared_ptr<const WorkSnapshot> snapshot, EpicEntry epic,
        QWidget *parent);

    // Draws the pane from what it holds.
    virtual void rebuild() = 0;
    // Starts the pane's own read of the shown epic; its end is `mayWrite`,
    // then `endRead`.
    virtual void read(std::int64_t generation) = 0;
    // Draws the pane and starts its read: made, and after every new snapshot.
    void refresh();
    // False once a newer snapshot's read has started: then nothing is written.
    bool mayWrite(std::int64_t generation) const { return generation == m_generation; }
    void endRead(std::optional<std::string> failure);

    std::shared_ptr<ProjectStore> m_store;
    std::shared_ptr<const WorkSnapshot> m_snapshot;
    EpicEntry m_epic;
    QVBoxLayout *m_layout;
    WorkPaneHeader *m_header = nullptr;
    QWidget *m_body = nullptr;

private:
    std::optional<std::string> m_error;
    bool m_loading = false;
    std::int64_t m_generation = 0;
};

} // namespace quorl
