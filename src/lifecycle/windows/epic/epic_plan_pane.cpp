#include "lifecycle/windows/epic/epic_plan_pane.h"

#include "app/detached_task.h"
#include "core/quorl_error.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/proposal/proposal_view.h"
#include "lifecycle/views/work/work_pane_header.h"
#include "lifecycle/windows/epic/epic_pane_parts.h"
#include "platform/theme/quorl_theme.h"
#include "record/project_store.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"

#include <QVBoxLayout>

namespace quorl {

EpicPlanPane::EpicPlanPane(LifecycleActionSource &model, std::shared_ptr<ProjectStore> store,
    std::shared_ptr<const WorkSnapshot> snapshot, EpicEntry epic, Reader read, QWidget *parent)
    : EpicReadPane(std::move(store), std::move(snapshot), std::move(epic), parent), m_model(model),
      m_read(std::move(read))
{
    if (!m_read)
        m_read
            = [](EpicEntry shown, std::shared_ptr<const WorkSnapshot> of, std::shared_ptr<ProjectStore> from,
                  Date now) { return ProposalDocument::load(std::move(shown), std::move(of), std::move(from), now); };
    refresh();
}

EpicPlanPane::~EpicPlanPane() = default;

std::optional<QString> EpicPlanPane::approvedNote(const std::optional<ProposalDocument> &document)
{
    if (!document)
        return std::nullopt;
    QString note = QString::fromStdString(document->kicker);
    note.replace(QStringLiteral("Signed off"), QStringLiteral("signed off"));
    if (!note.contains(QStringLiteral("re-plan")))
        note += QStringLiteral(" \u00b7 no re-plan since");
    return note;
}

void EpicPlanPane::read(std::int64_t generation)
{
    startDetached(runRead(QPointer<EpicPlanPane>(this), generation, m_read, m_epic, m_snapshot, m_store));
}

QCoro::Task<void> EpicPlanPane::runRead(QPointer<EpicPlanPane> pane, std::int64_t generation, Reader read,
    EpicEntry epic, std::shared_ptr<const WorkSnapshot> snapshot, std::shared_ptr<ProjectStore> store)
{
    std::optional<ProposalDocument> document;
    std::optional<std::string> failure;
    try {
        const Date now = snapshot->now;
        auto reading = read(std::move(epic), std::move(snapshot), std::move(store), now);
        document = co_await std::move(reading);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!pane || !pane->mayWrite(generation))
        co_return;
    if (document)
        pane->m_document = std::move(document);
    pane->endRead(std::move(failure));
}

void EpicPlanPane::rebuild()
{
    delete m_header;
    m_header = nullptr;
    if (m_epic.buildStartedAt) {
        m_header = new WorkPaneHeader(QStringLiteral("Plan as approved"), approvedNote(m_document), nullptr);
        m_layout->insertWidget(0, m_header);
    }
    const bool showsDocument = m_epic.planHash && m_document;
    if (showsDocument && m_view) {
        m_view->setDocument(*m_document);
        return;
    }
    delete m_body;
    m_view = nullptr;
    if (!m_epic.planHash) {
        m_body = new QWidget;
        m_body->setObjectName(QStringLiteral("noPlan"));
        auto *column = new QVBoxLayout(m_body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(new WorkPaneHeader(QStringLiteral("Plan"), QStringLiteral("none"), nullptr));
        auto *none = new ThemedLabel(QStringLiteral("No plan yet"), LifecycleStyle::mutedForeground,
                                     QuorlTheme::font(14.4));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none, 1);
    } else if (m_document) {
        m_view = new ProposalView(m_model, *m_document, m_store);
        m_body = m_view;
    } else if (error()) {
        m_body = new LifecycleRecordIssue(QString::fromStdString(*error()));
    } else {
        m_body = epicPaneSpinner();
    }
    m_layout->addWidget(m_body, 1);
}

} // namespace quorl
