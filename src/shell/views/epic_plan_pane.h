#pragma once

#include "lifecycle/engine/proposal/proposal_document.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QVBoxLayout;

namespace quorl {

class LifecycleActionSource;
class ProjectStore;
class ProposalView;
class WorkPaneHeader;

// The epic's plan in its proposal view (once the build has started, the
// plan as it was approved). The document is read again for every snapshot
// value the window hands in; what is on screen stays until a read ends, and
// only the read of the newest snapshot may replace it, so a slow read of an
// older record never puts a stale plan back.
class EpicPlanPane final : public QWidget {
    Q_OBJECT
public:
    using Reader = std::function<QCoro::Task<ProposalDocument>(EpicEntry, WorkSnapshot, std::shared_ptr<ProjectStore>,
                                                               Date)>;

    // `read` defaults to the record's own proposal read.
    EpicPlanPane(LifecycleActionSource &model, std::shared_ptr<ProjectStore> store, WorkSnapshot snapshot,
                 EpicEntry epic, Reader read = {}, QWidget *parent = nullptr);
    ~EpicPlanPane() override;

    // An equal snapshot reads nothing again.
    void setSnapshot(WorkSnapshot snapshot, EpicEntry epic);

    // The header's note from a loaded document's kicker; none before one.
    static std::optional<QString> approvedNote(const std::optional<ProposalDocument> &document);

    const std::optional<ProposalDocument> &document() const { return m_document; }
    const std::optional<std::string> &error() const { return m_error; }
    bool loading() const { return m_loading; }
    // Null until the build has started.
    WorkPaneHeader *header() const { return m_header; }
    // Null unless a document is shown.
    ProposalView *proposalView() const { return m_view; }

Q_SIGNALS:
    // After a read has set the document or the error.
    void readEnded();

private:
    static QCoro::Task<void> runRead(QPointer<EpicPlanPane> pane, std::int64_t generation, Reader read,
                                     EpicEntry epic, WorkSnapshot snapshot, std::shared_ptr<ProjectStore> store);
    void startRead();
    void rebuild();

    LifecycleActionSource &m_model;
    std::shared_ptr<ProjectStore> m_store;
    WorkSnapshot m_snapshot;
    EpicEntry m_epic;
    Reader m_read;
    std::optional<ProposalDocument> m_document;
    std::optional<std::string> m_error;
    bool m_loading = false;
    std::int64_t m_generation = 0;

    QVBoxLayout *m_layout;
    WorkPaneHeader *m_header = nullptr;
    QWidget *m_body = nullptr;
    ProposalView *m_view = nullptr;
};

} // namespace quorl
