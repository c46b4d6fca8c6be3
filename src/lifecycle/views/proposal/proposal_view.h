#pragma once

#include "lifecycle/engine/proposal/proposal_document.h"

#include <QWidget>

#include <memory>

class QLabel;
class QVBoxLayout;

namespace quorl {

class LifecycleActionSource;
class ProjectStore;
class ProposalSignBar;

// One epic's plan as a document read top to bottom before it is signed off:
// head, numbers, outline, checks, phases with their stories, the epic gate,
// re-plans and questions, with the sign bar (or the out-of-date banner) at
// its foot. It changes nothing itself except through the sign bar and a
// gate's Cancel; the host hands it a new document after each reload.
class ProposalView final : public QWidget {
    Q_OBJECT
public:
    ProposalView(LifecycleActionSource &model, ProposalDocument document, std::shared_ptr<ProjectStore> store,
                 QWidget *parent = nullptr);

    // An equal document changes nothing on screen.
    void setDocument(ProposalDocument document);
    const ProposalDocument &document() const { return m_document; }
    ProposalSignBar &signBar() const { return *m_signBar; }

private:
    void rebuild();
    QWidget *head();
    QWidget *numbers();
    QWidget *breakdown();
    QWidget *checks();
    QWidget *phaseBlock(const ProposalDocument::PhaseBlock &phase);
    QWidget *storyBlock(const ProposalDocument::Story &story);
    QWidget *chunkRow(const ProposalDocument::Chunk &chunk);
    QWidget *releaseBlock();
    QWidget *questions();
    QWidget *replans();
    QWidget *cancelControl(GateKind kind, QUuid subject);

    LifecycleActionSource &m_model;
    ProposalDocument m_document;
    std::shared_ptr<ProjectStore> m_store;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    QLabel *m_banner = nullptr;
    ProposalSignBar *m_signBar = nullptr;
};

} // namespace quorl
