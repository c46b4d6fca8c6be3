#include "lifecycle/pages/tests/lifecycle_tests_page.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "conversations/lifecycle/lifecycle_acting.h"
#include "core/quorl_error.h"
#include "lifecycle/models/test_batch_runs.h"
#include "lifecycle/pages/tests/test_forms.h"
#include "lifecycle/pages/tests/test_list.h"
#include "lifecycle/pages/tests/tests_popover.h"
#include "record/operations/test_scope_operations.h"
#include "record/project_store.h"
#include "record/setup/project_test.h"

#include <QApplication>
#include <QLineEdit>

namespace quorl {

std::shared_ptr<LifecycleActing> LifecycleTestsPage::batchActions() const
{
    if (!m_model)
        return nullptr;
    std::shared_ptr<LifecycleActing> actions;
    try {
        actions = m_model->actions();
    } catch (...) {
        m_model->setIssue(errorDescription(std::current_exception()));
        return nullptr;
    }
    if (!actions)
        m_model->setIssue(std::string("No project record is open."));
    return actions;
}

TestBatchRuns::Report LifecycleTestsPage::batchReport() const
{
    return [model = m_model](const std::string &sentence) {
        if (model)
            model->setIssue(sentence);
    };
}

void LifecycleTestsPage::run(const std::vector<QUuid> &tests)
{
    if (std::shared_ptr<LifecycleActing> actions = batchActions())
        m_batches.run(tests, project(), std::move(actions), batchReport());
}

void LifecycleTestsPage::stop(const std::vector<QUuid> &tests)
{
    if (std::shared_ptr<LifecycleActing> actions = batchActions())
        m_batches.stop(std::set<QUuid>(tests.begin(), tests.end()), project(), std::move(actions), batchReport());
}

void LifecycleTestsPage::retire(const QUuid &test)
{
    if (!m_model || !m_model->record() || m_retiring.contains(test))
        return;
    m_retiring.insert(test);
    rebuildLines();
    startDetached(retiringTest(QPointer<LifecycleTestsPage>(this), m_model, m_model->record(), test));
}

QCoro::Task<void> LifecycleTestsPage::retiringTest(QPointer<LifecycleTestsPage> page, QPointer<AppModel> model,
                                                   std::shared_ptr<ProjectStore> store, QUuid test)
{
    std::optional<std::string> failure;
    try {
        auto writing = store->transaction([test](StoreSession &session) { retireTest(session, test); });
        co_await std::move(writing);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (failure && model)
        model->setIssue(failure);
    if (!page)
        co_return;
    page->m_retiring.erase(test);
    page->rebuildLines();
}

void LifecycleTestsPage::create(const QString &name, const QString &kind, const QString &command)
{
    if (!m_model || !m_model->record())
        return;
    if (NewTestForm *form = newTestForm()) {
        form->setError(std::nullopt);
        form->setBusy(true);
    }
    startDetached(creatingTest(QPointer<LifecycleTestsPage>(this), m_model->record(),
                               TestsPageRules::trimmed(name).toStdString(), TestsPageRules::trimmed(kind).toStdString(),
                               TestsPageRules::trimmed(command).toStdString()));
}

QCoro::Task<void> LifecycleTestsPage::creatingTest(QPointer<LifecycleTestsPage> page, std::shared_ptr<ProjectStore> store,
                                                   std::string name, std::string kind, std::string command)
{
    std::optional<QUuid> created;
    std::optional<std::string> failure;
    try {
        ProjectTest test(name, kind, command, std::nullopt, TestStatus::discovered, std::nullopt, std::nullopt,
                         std::nullopt, std::string("You"), std::nullopt);
        auto inserting = store->insert(std::move(test));
        const ProjectTest stored = co_await std::move(inserting);
        created = stored.id;
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!page)
        co_return;
    if (failure) {
        // The form keeps what was typed, with the reason beside it.
        if (NewTestForm *form = page->newTestForm()) {
            form->setBusy(false);
            form->setError(QString::fromStdString(*failure));
        } else if (page->m_model) {
            page->m_model->setIssue(failure);
        }
        co_return;
    }
    page->setCreating(false);
    page->setPeek(created);
}

void LifecycleTestsPage::setCreating(bool creating)
{
    if (creating == this->creating())
        return;
    if (!creating) {
        m_creating->close();
        m_creating = nullptr;
        return;
    }
    auto *form = new NewTestForm([this](const QString &name, const QString &kind,
                                        const QString &command) { create(name, kind, command); },
                                 [this] { setCreating(false); });
    m_creating = new TestsPopover(this, m_newButton, form, [this] { setCreating(false); });
    form->nameField().setFocus();
}

bool LifecycleTestsPage::creating() const
{
    return m_creating != nullptr;
}

NewTestForm *LifecycleTestsPage::newTestForm() const
{
    return m_creating ? qobject_cast<NewTestForm *>(m_creating->content()) : nullptr;
}

void LifecycleTestsPage::setApproving(std::optional<QUuid> test)
{
    if (test == m_approving && (m_approvePopover || !test))
        return;
    if (m_approvePopover) {
        // The form of a test whose approval runs stays with that approval.
        ApproveTestForm *form = approveForm();
        if (form && form->busy() && test)
            return;
        const bool held = m_approvePopover->isAncestorOf(QApplication::focusWidget());
        m_approvePopover->close();
        m_approvePopover = nullptr;
        // The approval's change drew the row anew while the popover showed:
        // the Approve button the focus went back to is gone with the old row.
        if (held && m_approving && m_list && m_list->lineHolding(QApplication::focusWidget()) < 0)
            refocus({nullptr, -1, {}, m_approving});
    }
    m_approving = test;
    if (!test)
        return;
    const auto button = m_approveButtons.find(*test);
    QWidget *anchor = button != m_approveButtons.end() ? button->second.data() : nullptr;
    QWidget *content = m_model && m_model->record()
                           ? static_cast<QWidget *>(new ApproveTestForm(m_model->record(), *test,
                                                                        [this] { setApproving(std::nullopt); }))
                           : new QWidget;
    m_approvePopover = new TestsPopover(this, anchor, content, [this] { setApproving(std::nullopt); });
}

ApproveTestForm *LifecycleTestsPage::approveForm() const
{
    return m_approvePopover ? qobject_cast<ApproveTestForm *>(m_approvePopover->content()) : nullptr;
}

} // namespace quorl
