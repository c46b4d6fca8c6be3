#include "governance/windows/governance_detail.h"

#include "app/detached_task.h"
#include "app/governance_editor_commands.h"
#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "app/model/governance_documents.h"
#include "conversations/conversation_git.h"
#include "conversations/views/conversation_split.h"
#include "conversations/views/conversation_view_services.h"
#include "core/processes/background_work.h"
#include "core/processes/cancellation_token.h"
#include "core/quorl_error.h"
#include "governance/governance_authoring.h"
#include "governance/governance_detail_rules.h"
#include "governance/governance_document.h"
#include "governance/governance_notifications.h"
#include "governance/governance_project_library.h"
#include "governance/governance_updates.h"
#include "governance/views/governance_conversation_pane.h"
#include "governance/windows/governance_properties.h"
#include "lifecycle/pages/git/git_commit_confirmation.h"
#include "lifecycle/pages/git/git_sheet.h"
#include "lifecycle/pages/git/project_git_change.h"
#include "lifecycle/pages/governance/governance_git_history.h"
#include "lifecycle/pages/governance/governance_matching_files.h"
#include "platform/desktop/file_reveal.h"
#include "platform/desktop/local_file_url.h"
#include "platform/theme/quorl_theme.h"
#include "platform/views/desktop_failure_alert.h"
#include "platform/views/focused_values.h"
#include "platform/views/plain_message_box.h"
#include "platform/watching/project_file_events.h"
#include "registry/registry_account.h"
#include "registry/registry_client.h"
#include "registry/registry_library.h"
#include "registry/registry_pattern.h"
#include "registry/registry_review_target.h"
#include "registry/views/registry_review.h"
#include "workspace/workspace_git_model.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

namespace fs = std::filesystem;

GovernanceDetail::GovernanceDetail(AppModel &model, fs::path project, GovernanceItem initial, Services services,
                                   QWidget *parent)
    : QWidget(parent), m_model(&model), m_project(std::move(project)), m_services(std::move(services))
{
    setObjectName(QStringLiteral("governanceDetail"));
    setFont(QuorlTheme::font(16));
    QPointer<RegistryLibrary> registry(m_services.registry);
    // The registry decides who may change a linked pattern; without it only
    // unlinked files are the person's to edit.
    GovernanceDocument::EditTest canEdit = [registry](const GovernanceItem &item) {
        if (registry)
            return registry->canEdit(item);
        return !item.isLinkedToRegistry();
    };
    m_doc = openGovernanceDocument(model, m_project, std::move(initial), std::move(canEdit));
    m_git = WorkspaceGitModel::create(m_project, m_services.hub);

    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    buildLayout();

    connect(m_doc.get(), &GovernanceDocument::changed, this, &GovernanceDetail::refresh);
    // The sync state and the author line follow the registry's cache.
    if (m_services.registry)
        connect(m_services.registry, &RegistryLibrary::changed, this, &GovernanceDetail::refresh);
    connect(m_git.get(), &WorkspaceGitModel::changed, this, [this] {
        refresh();
        showConfirmation();
    });
    const fs::path watched = m_project;
    m_subscriptions.push_back(m_services.hub.subscribeToPath(
        std::string(ProjectFileEvents::changedNotification), [this, watched](const fs::path &object) {
            if (object != watched || m_trashed)
                return;
            startDetached(m_doc->reload(false));
            refreshGit();
        }));
    m_subscriptions.push_back(m_services.hub.subscribe(governanceMovedNotification, [this](QObject *sender) {
        auto *updates = qobject_cast<GovernanceUpdates *>(sender);
        if (!updates || !updates->mutation() || updates->mutation()->oldURL != m_doc->item().url)
            return;
        if (const auto &replacement = updates->mutation()->replacement) {
            m_doc->adopt(*replacement);
            return;
        }
        // Rereading now would only say the file is gone; the window keeps
        // the last contents and this sentence until it closes.
        m_trashed = true;
        m_doc->setMissing(true);
        m_doc->setError("This file was moved to Trash. Close this window or restore it from the file manager.");
    }));
    m_subscriptions.push_back(
        m_services.hub.subscribe(governanceSavedNotification, [this](QObject *) {
            if (!m_trashed)
                startDetached(m_doc->reload(false));
        }));
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && !m_trashed)
            startDetached(m_doc->reload(false));
    });
    refresh();
}

GovernanceDetail::~GovernanceDetail()
{
    leave();
}

void GovernanceDetail::buildLayout()
{
    const bool owned = m_doc->owned();
    if (m_layoutOwned == owned)
        return;
    m_layoutOwned = owned;
    if (!m_documentTab)
        buildDocumentTab();

    // The old arrangement goes; the document tab moves to the new one.
    m_documentTab->setParent(nullptr);
    while (QLayoutItem *item = m_root->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_pane = nullptr;
    if (owned && m_services.conversations && m_services.defaults && m_model) {
        QPointer<GovernanceDocument> doc(m_doc.get());
        m_pane = new GovernanceConversationPane(
            *m_model, m_project, m_doc->item(),
            [doc](bool working) {
                if (doc)
                    startDetached(doc->lock(working));
            },
            *m_services.conversations);
        m_root->addWidget(new ConversationSplit(*m_services.defaults, QString::fromLatin1(ConversationSplit::documentKey),
                                                360, m_documentTab, m_pane));
    } else {
        m_root->addWidget(m_documentTab);
    }
}

void GovernanceDetail::setTab(Tab tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    refresh();
}

void GovernanceDetail::refresh()
{
    buildLayout();
    if (m_pane)
        m_pane->setItem(m_doc->item());
    if (m_properties)
        m_properties->refresh();
    refreshRows();
    refreshMenu();
    publishEditor();
}

Binding<QString> GovernanceDetail::editorBinding()
{
    QPointer<GovernanceDocument> doc(m_doc.get());
    return {[doc] { return doc ? QString::fromStdString(doc->draft().content) : QString(); },
            [doc](QString text) {
                if (!doc)
                    return;
                GovernanceDraft draft = doc->draft();
                draft.content = text.toStdString();
                doc->setDraft(std::move(draft));
                // Registers the edit and restarts the wait before the write.
                doc->edited();
            }};
}

void GovernanceDetail::refreshMenu()
{
    const GovernanceItem &item = m_doc->item();
    GovernanceMenuInputs inputs;
    inputs.kind = item.kind;
    inputs.linked = item.isLinkedToRegistry();
    inputs.owned = m_doc->owned();
    inputs.locked = m_doc->locked();
    inputs.missing = m_doc->missing();
    inputs.changed = change().has_value();
    inputs.gitBusy = m_git->busy();
    const GovernanceMenuState state = governanceMenuState(inputs);
    m_more->clear();
    auto add = [this](const QString &title, const char *name, bool enabled, std::function<void()> chosen) {
        QAction *action = m_more->addAction(title);
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, std::move(chosen));
        return action;
    };
    if (state.copyShown)
        add(QStringLiteral("Copy as new pattern"), "copy", true, [this] { copy(); });
    if (m_doc->item().registryID)
        add(QStringLiteral("Registry copy\u2026"), "registryCopy", true,
            [this] { openReview(RegistryReviewTarget{m_doc->item(), std::nullopt}); });
    add(QStringLiteral("Rename\u2026"), "rename", state.renameEnabled, [this] {
        if (!m_services.askNewName)
            return;
        if (const std::optional<std::string> name = m_services.askNewName(window(), m_doc->item()))
            rename(*name);
    });
    add(QStringLiteral("Commit file\u2026"), "commit", state.commitEnabled, [this] { commit(); });
    add(QStringLiteral("File history\u2026"), "history", true, [this] {
        if (!m_model)
            return;
        Clock &clock = m_model->services().clock;
        QDialog *dialog = sheetDialog(this, QStringLiteral("fileHistory"), [this, &clock](std::function<void()> close) {
            return new GovernanceGitHistory(m_project, m_doc->item(), clock, std::move(close));
        });
        dialog->open();
    });
    add(QStringLiteral("Move to Trash\u2026"), "trash", state.trashEnabled, [this] {
        if (m_services.confirmTrash && m_services.confirmTrash(window(), m_doc->item()))
            trash();
    });
    m_more->addSeparator();
    add(QStringLiteral("Reveal in the file manager"), "reveal", true, [this] {
        if (m_services.reveal)
            m_services.reveal->reveal(localFileURL(m_doc->item().url));
    });
    add(QStringLiteral("Copy file path"), "copyPath", true, [this] {
        QGuiApplication::clipboard()->clear();
        QGuiApplication::clipboard()->setText(QString::fromStdString(m_doc->item().url.string()));
    });
}

void GovernanceDetail::publishEditor()
{
    auto commands = std::make_shared<GovernanceEditorCommands>();
    commands->canSave = governanceCanSave(m_doc->isDirty(), m_doc->owned(), m_doc->locked());
    QPointer<GovernanceDocument> doc(m_doc.get());
    commands->save = [doc] {
        if (doc)
            doc->save();
    };
    FocusedValues values;
    values.governanceEditor = std::move(commands);
    publishFocusedValues(this, std::move(values));
}

void GovernanceDetail::openReview(const RegistryReviewTarget &target)
{
    if (!m_services.registry || !m_model || m_review)
        return;
    m_doc->save();
    RegistryReview::Services services{*m_services.registry, m_model->services().clock, m_services.hub,
                                      m_model->services().governanceUpdates.get(),
                                      m_services.conversations ? m_services.conversations->links.openWeb
                                                               : std::function<void(const QUrl &)>{}};
    QPointer<GovernanceDocument> doc(m_doc.get());
    NotificationHub *hub = &m_services.hub;
    // What the review wrote becomes the window's document, and every view
    // of the library hears of it.
    m_review = new RegistryReview(
        m_project, target,
        [doc, hub](const GovernanceItem &written) {
            if (doc)
                doc->adopt(written);
            hub->post(governanceSavedNotification, nullptr);
        },
        std::move(services), this);
    m_review->setAttribute(Qt::WA_DeleteOnClose);
    m_review->setWindowModality(Qt::WindowModal);
    m_review->open();
}

QDialog *GovernanceDetail::review() const
{
    return m_review;
}

bool GovernanceDetail::mine() const
{
    const GovernanceItem &item = m_doc->item();
    if (!item.registryID)
        return true;
    if (!m_services.registry)
        return false;
    const auto copy = m_services.registry->remote().find(*item.registryID);
    if (copy == m_services.registry->remote().end())
        return false;
    const std::optional<RegistryUser> &user = m_services.registry->account().user();
    return user && copy->second.authorId == user->userId;
}

std::optional<std::string> GovernanceDetail::change() const
{
    const std::shared_ptr<const WorkspaceGit::Snapshot> &snapshot = m_git->snapshot();
    if (!snapshot || !snapshot->root)
        return std::nullopt;
    const std::string relative = ConversationGit::relativePath(m_doc->item().url.string(), snapshot->root->string());
    for (const WorkspaceGit::Change &pending : snapshot->changes) {
        if (pending.path != relative)
            continue;
        ProjectGitChange side{pending.path, pending.code, pending.code.empty() || pending.code.front() != ' '};
        return side.label();
    }
    return std::nullopt;
}

void GovernanceDetail::runFileWork(std::function<void()> work,
                                   std::function<void(std::optional<std::string>)> done)
{
    QPointer<GovernanceDetail> self(this);
    auto run = [](QPointer<GovernanceDetail> self, std::function<void()> work,
                  std::function<void(std::optional<std::string>)> done) -> QCoro::Task<void> {
        auto failure = std::make_shared<std::optional<std::string>>();
        auto job = runInBackground([work, failure] {
            try {
                work();
            } catch (...) {
                *failure = errorDescription(std::current_exception());
            }
        });
        co_await std::move(job);
        if (self)
            done(*failure);
    };
    startDetached(run(self, std::move(work), std::move(done)));
}

void GovernanceDetail::copy()
{
    m_doc->save();
    const GovernanceItem source = m_doc->item();
    GovernanceDraft draft(source);
    draft.name += " copy";
    const GovernanceStore store(m_project, source.kind);
    auto made = std::make_shared<GovernanceItem>();
    runFileWork([store, draft, basedOn = source.registryID, made] { *made = store.save(draft, std::nullopt, basedOn); },
                [this, store, made](std::optional<std::string> failure) {
                    if (failure) {
                        m_doc->setError(std::move(failure));
                        return;
                    }
                    if (GovernanceUpdates *updates = m_model ? m_model->services().governanceUpdates.get() : nullptr)
                        updates->record(*made, std::nullopt, store);
                    m_doc->adopt(*made);
                });
}

void GovernanceDetail::rename(const std::string &name)
{
    const GovernanceItem &shown = m_doc->item();
    const bool allowed = m_services.registry ? m_services.registry->canEdit(shown) : !shown.isLinkedToRegistry();
    if (!allowed) {
        m_doc->setError("Sign in as the author before renaming this pattern.");
        return;
    }
    m_doc->save();
    // The file as the save left it: the one before would no longer match
    // the disk, and the rename would refuse it as changed by someone else.
    const GovernanceItem item = m_doc->item();
    const GovernanceStore store(m_project, item.kind);
    auto renamed = std::make_shared<GovernanceItem>();
    runFileWork([store, item, name, renamed] { *renamed = store.rename(item, name, item.registryID); },
                [this, store, old = item.url, renamed](std::optional<std::string> failure) {
                    if (failure) {
                        m_doc->setError(std::move(failure));
                        return;
                    }
                    // The conversation moves first: adopting the new file
                    // shows the pane its new path at once, and the pane
                    // starts a conversation for a path that has none.
                    if (m_model)
                        m_model->documentMoved(old, *renamed, m_project);
                    // What the person typed while the file moved stays the
                    // draft, to be written to the file under its new name.
                    std::optional<GovernanceDraft> typed;
                    if (m_doc->isDirty())
                        typed = m_doc->draft();
                    m_doc->adopt(*renamed);
                    if (typed) {
                        typed->name = renamed->name;
                        m_doc->setDraft(std::move(*typed));
                        m_doc->edited();
                    }
                    if (!m_model)
                        return;
                    if (GovernanceUpdates *updates = m_model->services().governanceUpdates.get())
                        updates->record(*renamed, old, store);
                });
}

void GovernanceDetail::trash()
{
    const GovernanceItem item = m_doc->item();
    const GovernanceStore store(m_project, item.kind);
    runFileWork([store, item] { store.trash(item); }, [this, store, old = item.url](std::optional<std::string> failure) {
        if (failure) {
            m_doc->setError(std::move(failure));
            return;
        }
        m_doc->setMissing(true);
        if (GovernanceUpdates *updates = m_model ? m_model->services().governanceUpdates.get() : nullptr)
            updates->record(std::nullopt, old, store);
        if (m_services.close)
            m_services.close();
    });
}

void GovernanceDetail::commit()
{
    const std::shared_ptr<const WorkspaceGit::Snapshot> &snapshot = m_git->snapshot();
    if (!snapshot || !snapshot->root)
        return;
    m_doc->save();
    const std::string relative = ConversationGit::relativePath(m_doc->item().url.string(), snapshot->root->string());
    m_git->setSelection(std::set<std::string>{relative});
    m_git->setTypedMessage(governanceCommitMessage(m_doc->item().kind));
    std::shared_ptr<WorkspaceGitModel> git = m_git;
    auto preparing = [](std::shared_ptr<WorkspaceGitModel> git) -> QCoro::Task<void> {
        auto prepared = git->prepare();
        co_await std::move(prepared);
    };
    startDetached(preparing(std::move(git)));
}

void GovernanceDetail::showMatchingFiles()
{
    const auto *library =
        m_model ? dynamic_cast<const GovernanceProjectLibrary *>(m_model->services().governance.get()) : nullptr;
    if (!library || !m_services.documents)
        return;
    DocumentOpener &documents = *m_services.documents;
    QDialog *dialog = sheetDialog(this, QStringLiteral("matchingFilesSheet"), [&](std::function<void()> close) {
        return new GovernanceMatchingFiles(m_project, m_doc->item(), library->matcher(), documents,
                                           std::make_shared<DesktopFileReveal>(alertDesktopFailure), std::move(close));
    });
    dialog->open();
}

void GovernanceDetail::showConfirmation()
{
    const std::optional<WorkspaceGit::Review> &review = m_git->review();
    if (!review) {
        if (m_confirmation)
            m_confirmation->deleteLater();
        return;
    }
    if (m_confirmation)
        return;
    auto *confirmation = new GitCommitConfirmation(m_git, *review, GitCommitConfirmation::windowNote, this);
    m_confirmation = confirmation;
    confirmation->open();
}

bool GovernanceDetail::closing()
{
    if (m_left)
        return true;
    m_doc->save();
    if (m_doc->isDirty()) {
        // A save that failed (a conflict, a refused write) would otherwise
        // give the edits up without a word.
        const CloseChoice choice = m_services.askToClose
                                       ? m_services.askToClose(window(), m_doc->error().value_or(""))
                                       : CloseChoice::keepOpen;
        if (choice == CloseChoice::keepOpen)
            return false;
        if (choice == CloseChoice::saveAgain) {
            m_doc->save();
            // Still refused: the window stays with the failure shown.
            if (m_doc->isDirty())
                return false;
        }
    }
    leave();
    return true;
}

void GovernanceDetail::leave()
{
    if (m_left)
        return;
    m_left = true;
    // Edits still unsaved here were given up by the person, or the window
    // goes with the application, whose quit guard asked first.
    m_doc->discard();
    m_observation.reset();
}

bool GovernanceDetail::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && event->type() == QEvent::Close && !closing()) {
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void GovernanceDetail::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        window()->installEventFilter(this);
        start();
    }
}

void GovernanceDetail::start()
{
    if (m_model)
        m_observation = std::make_unique<ProjectFileEvents>(m_project, m_services.hub, m_model->services().clock);
    QPointer<GovernanceDetail> self(this);
    QPointer<RegistryLibrary> registry(m_services.registry);
    auto opening = [](QPointer<GovernanceDetail> self, std::shared_ptr<WorkspaceGitModel> git,
                      QPointer<RegistryLibrary> registry) -> QCoro::Task<void> {
        auto refreshing = git->refresh();
        co_await std::move(refreshing);
        if (!self || !registry || self->m_doc->item().kind != GovernanceKind::patterns)
            co_return;
        auto fetching = registry->refresh({self->m_doc->item()}, CancellationToken());
        co_await std::move(fetching);
        if (self)
            self->refresh();
    };
    startDetached(opening(self, m_git, registry));
}

void GovernanceDetail::refreshGit()
{
    auto refreshing = [](std::shared_ptr<WorkspaceGitModel> git) -> QCoro::Task<void> {
        auto refreshed = git->refresh();
        co_await std::move(refreshed);
    };
    startDetached(refreshing(m_git));
}

} // namespace quorl

namespace quorl {

void GovernanceDetail::useStandardPrompts(Services &services)
{
    services.askToClose = [](QWidget *window, const std::string &why) {
        PlainMessageBox box(QMessageBox::Warning, QStringLiteral("Unsaved edits"),
                            QStringLiteral("Your edits to this document could not be saved."), QMessageBox::NoButton,
                            window);
        box.setInformativeText(why.empty() ? QStringLiteral("Save them again, discard them, or keep the window open.")
                                           : QString::fromStdString(why));
        QPushButton *again = box.addButton(QStringLiteral("Save Again"), QMessageBox::AcceptRole);
        QPushButton *discard = box.addButton(QStringLiteral("Discard Edits"), QMessageBox::DestructiveRole);
        QPushButton *keep = box.addButton(QStringLiteral("Keep Open"), QMessageBox::RejectRole);
        box.setDefaultButton(keep);
        box.exec();
        if (box.clickedButton() == again)
            return CloseChoice::saveAgain;
        if (box.clickedButton() == discard)
            return CloseChoice::discard;
        return CloseChoice::keepOpen;
    };
    services.confirmTrash = [](QWidget *window, const GovernanceItem &item) {
        PlainMessageBox box(
            QMessageBox::Warning,
            QStringLiteral("Move \u201C") + QString::fromStdString(item.name) + QStringLiteral("\u201D to Trash?"),
            QStringLiteral("Move \u201C") + QString::fromStdString(item.name) + QStringLiteral("\u201D to Trash?"),
            QMessageBox::NoButton, window);
        box.setInformativeText(QStringLiteral("This removes the local file only. Any registry copy stays available. You "
                                              "can restore the file from the Trash."));
        QPushButton *move = box.addButton(QStringLiteral("Move to Trash"), QMessageBox::DestructiveRole);
        QPushButton *cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(cancel);
        box.exec();
        return box.clickedButton() == move;
    };
    services.askNewName = [](QWidget *window, const GovernanceItem &item) -> std::optional<std::string> {
        QInputDialog dialog(window);
        dialog.setWindowTitle(QStringLiteral("Rename ") + QString::fromUtf8(governanceKindSingular(item.kind)));
        dialog.setLabelText(QStringLiteral("The file name changes too. Its folder and version are preserved.\n\nName"));
        dialog.setTextValue(QString::fromStdString(item.name));
        dialog.setOkButtonText(QStringLiteral("Rename"));
        dialog.setCancelButtonText(QStringLiteral("Cancel"));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue().toStdString();
    };
}

} // namespace quorl
