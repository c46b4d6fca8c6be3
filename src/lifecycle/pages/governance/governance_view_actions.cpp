#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/project_window_target.h"
#include "conversations/governance_window_target.h"
#include "core/processes/background_work.h"
#include "governance/governance_authoring.h"
#include "governance/governance_store.h"
#include "governance/governance_updates.h"
#include "governance/views/governance_audit.h"
#include "governance/views/governance_new_sheet.h"
#include "governance/views/governance_paper_card.h"
#include "lifecycle/pages/governance/governance_view.h"
#include "lifecycle/pages/governance/governance_view_parts.h"
#include "platform/desktop/file_reveal.h"
#include "platform/desktop/local_file_url.h"
#include "platform/views/plain_message_box.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"

#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace quorl {

namespace fs = std::filesystem;

void GovernanceView::cardClicked(const GovernanceItem &item, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::ControlModifier) {
        popOut(item);
        return;
    }
    select(item);
}

void GovernanceView::popOut(const GovernanceItem &item)
{
    // The item may be the selection that closing the quick look clears.
    const GovernanceWindowTarget target{m_project, m_kind, item.url};
    select(std::nullopt);
    if (m_services.scenes)
        m_services.scenes->open(QStringLiteral("governance"), windowValue(target));
}

std::function<void()> GovernanceView::adjacent(int offset) const
{
    if (!m_selected)
        return {};
    const std::vector<GovernanceItem> order = collection().ordered();
    const std::string path = m_selected->url.string();
    const auto found = std::find_if(order.begin(), order.end(),
                                    [&path](const GovernanceItem &item) { return item.url.string() == path; });
    if (found == order.end())
        return {};
    const auto position = (found - order.begin()) + offset;
    if (position < 0 || position >= std::ptrdiff_t(order.size()))
        return {};
    QPointer<GovernanceView> self(const_cast<GovernanceView *>(this));
    return [self, item = order[std::size_t(position)]] {
        if (self)
            self->select(item);
    };
}

void GovernanceView::remove(const GovernanceItem &item)
{
    auto removing = [](QPointer<GovernanceView> self, GovernanceStore store, GovernanceItem item) -> QCoro::Task<void> {
        std::optional<std::string> failure;
        try {
            auto trashing = runInBackground([store, item] { (void)store.trash(item); });
            co_await std::move(trashing);
        } catch (const std::exception &error) {
            failure = error.what();
        }
        if (!self)
            co_return;
        if (failure) {
            self->m_error = failure;
            self->redraw();
            co_return;
        }
        self->m_services.updates.record(std::nullopt, item.url, store);
        if (!self)
            co_return;
        if (self->m_selected && self->m_selected->url.string() == item.url.string())
            self->select(std::nullopt);
        self->startRefresh(false);
    };
    startDetached(removing(this, GovernanceStore(m_project, m_kind), item), m_model ? m_model->sharedLog() : nullptr);
}

QMessageBox *GovernanceView::confirmRemoval(const GovernanceItem &item)
{
    auto *box = new PlainMessageBox(QMessageBox::Warning, GovernanceViewText::removalTitle(item),
                                    GovernanceViewText::removalTitle(item), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("removalConfirmation"));
    box->setInformativeText(GovernanceViewText::removalMessage(item));
    QPushButton *trash = box->addButton(QStringLiteral("Move to Trash"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPointer<GovernanceView> self(this);
    connect(box, &QMessageBox::buttonClicked, this, [self, trash, item](QAbstractButton *button) {
        if (self && button == trash)
            self->remove(item);
    });
    box->open();
    return box;
}

void GovernanceView::showNewSheet()
{
    QPointer<GovernanceView> self(this);
    auto *sheet = new GovernanceNewSheet(
        GovernanceStore(m_project, m_kind), &m_services.updates,
        [self](const GovernanceItem &item, const std::string &brief) {
            if (self)
                self->created(item, brief);
        },
        this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

void GovernanceView::created(const GovernanceItem &item, const std::string &brief)
{
    popOut(item);
    if (!m_model)
        return;
    const std::string turn = GovernanceAuthoring::create(item, m_project, brief);
    if (m_model->writeDocument(item, m_project, turn))
        return;
    m_error = m_model->issue().value_or("The conversation could not be opened.");
    redraw();
}

void GovernanceView::openImport()
{
    if (m_services.scenes)
        m_services.scenes->open(QStringLiteral("pattern-import"), windowValue(ProjectWindowTarget{m_project.string()}));
}

void GovernanceView::showAudit()
{
    GovernanceAudit::present(this, m_project, m_listing ? m_listing->items : std::vector<GovernanceItem>());
}

void GovernanceView::reveal(const GovernanceItem &item)
{
    if (m_services.reveal)
        m_services.reveal->reveal(localFileURL(item.url));
}

void GovernanceView::fillCardMenu(QMenu &menu, const GovernanceItem &item)
{
    QPointer<GovernanceView> self(this);
    menu.addAction(QStringLiteral("Quick Look"), this, [self, item] {
        if (self)
            self->select(item);
    });
    menu.addAction(QStringLiteral("Edit in Window"), this, [self, item] {
        if (self)
            self->popOut(item);
    });
    menu.addAction(QStringLiteral("Reveal in the file manager"), this, [self, item] {
        if (self)
            self->reveal(item);
    });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Remove from Project…"), this, [self, item] {
        if (self)
            self->confirmRemoval(item);
    });
}

QWidget *GovernanceView::makeCard(const GovernanceItem &item)
{
    QPointer<GovernanceView> self(this);
    auto *card = new GovernancePaperCard(
        item, &m_services.registry, false,
        [self, item](Qt::KeyboardModifiers modifiers) {
            if (self)
                self->cardClicked(item, modifiers);
        });
    card->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(card, &QWidget::customContextMenuRequested, card, [self, card, item](const QPoint &at) {
        if (!self)
            return;
        QMenu menu(card);
        self->fillCardMenu(menu, item);
        menu.exec(card->mapToGlobal(at));
    });
    return card;
}

} // namespace quorl
