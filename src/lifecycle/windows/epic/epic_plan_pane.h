#pragma once

#include "lifecycle/engine/proposal/proposal_document.h"
#include "lifecycle/windows/epic/epic_read_pane.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class LifecycleActionSource;
class ProposalView;

// The epic's plan in its proposal view (once the build has started, the
// plan as it was approved), its document read again for every snapshot.
class EpicPlanPane final : public EpicReadPane {
    Q_OBJECT
public:
    using Reader = std::function<QCoro::Task<ProposalDocument>(
        EpicEntry, std::shared_ptr<const WorkSnapshot>, std::shared_ptr<ProjectStore>, Date)>;

    // `read` defaults to the record's own proposal read.
    EpicPlanPane(LifecycleActionSource &model, std::shared_ptr<ProjectStore> store,
        std::shared_ptr<const WorkSnapshot> snapshot, EpicEntry epic, Reader read = {}, QWidget *parent = nullptr);
    ~EpicPlanPane() override;

    // The header's note from a loaded document's kicker; none before one.
    static std::optional<QString> approvedNote(const std::optional<ProposalDocument> &document);

    const std::optional<ProposalDocument> &document() const { return m_document; }
    // Null unless a document is shown (and the header is null until the
    // build has started).
    ProposalView *proposalView() const { return m_view; }

protected:
    void rebuild() override;
    void read(std::int64_t generation) override;

private:
    static QCoro::Task<void> runRead(QPointer<EpicPlanPane> pane, std::int64_t generation, Reader read, EpicEntry epic,
        std::shared_ptr<const WorkSnapshot> snapshot, std::shared_ptr<ProjectStore> store);

    LifecycleActionSource &m_model;
    Reader m_read;
    std::optional<ProposalDocument> m_document;
    ProposalView *m_view = nullptr;
};

} // namespace quorl
