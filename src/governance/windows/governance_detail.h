#pragma once

#include "core/notification_hub.h"
#include "governance/governance_item.h"
#include "governance/views/governance_registry_action.h"
#include "registry/pattern_sync_state.h"
#include "workspace_kit/binding.h"

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QDialog;
class QLabel;
class QMenu;
class QPushButton;
class QSettings;
class QStackedLayout;
class QVBoxLayout;

namespace quorl {

class AppModel;
class ConversationToolbarIcon;
class DocumentOpener;
class FileReveal;
class GovernanceProperties;
class GovernanceReading;
class GovernanceConversationPane;
class GovernanceDocument;
class GovernanceReadmeNotice;
class GovernanceUpdates;
class NativeSourceEditor;
class ProjectFileEvents;
class RegistryLibrary;
class RegistrySyncBadge;
struct RegistryReviewTarget;
class SymbolView;
class ThemedLabel;
class TranscriptView;
class WorkspaceGitModel;
class WorkspaceGlassAction;
struct ConversationViewServices;

// The view that fills a pattern's or principle's window: the document with
// its modes beside its authoring conversation while the person may edit
// it, the file actions of its More menu, and the guard that keeps unsaved
// edits from being left behind when the window closes.
class GovernanceDetail final : public QWidget {
    Q_OBJECT
public:
    enum class Tab { preview, edit, details };
    // What closing a window whose last save failed does.
    enum class CloseChoice { saveAgain, discard, keepOpen };

    struct Services {
        explicit Services(NotificationHub &hub) : hub(hub) {}

        NotificationHub &hub;
        const ConversationViewServices *conversations = nullptr;
        FileReveal *reveal = nullptr;
        QSettings *defaults = nullptr;
        // The registry's cache and edit test; none treats every linked
        // pattern as another author's.
        RegistryLibrary *registry = nullptr;
        // Opens the project files the matching-files sheet lists; none
        // offers no sheet.
        DocumentOpener *documents = nullptr;
        // Asks the person what to do with edits that could not be saved.
        std::function<CloseChoice(QWidget *window, const std::string &why)> askToClose;
        // Asks before moving the file to the Trash; true moves it.
        std::function<bool(QWidget *window, const GovernanceItem &item)> confirmTrash;
        // Asks for the new name; none cancels.
        std::function<std::optional<std::string>(QWidget *window, const GovernanceItem &item)> askNewName;
        // Closes the window.
        std::function<void()> close;
    };

    // The application's own prompts for the asking hooks: the close guard,
    // the move to the Trash and the rename.
    static void useStandardPrompts(Services &services);

    GovernanceDetail(AppModel &model, std::filesystem::path project, GovernanceItem initial, Services services,
                     QWidget *parent = nullptr);
    ~GovernanceDetail() override;

    GovernanceDocument &document() const { return *m_doc; }
    WorkspaceGitModel &git() const { return *m_git; }
    Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    // The authoring conversation pane while the document is owned.
    GovernanceConversationPane *conversationPane() const { return m_pane; }
    QMenu &moreMenu() const { return *m_more; }
    // The header's button that opens the More menu.
    ConversationToolbarIcon *moreButton() const { return m_moreButton; }
    // The one control that chooses Preview, Edit or Details.
    QWidget *modePicker() const { return m_modePicker; }
    NativeSourceEditor *editor() const { return m_editor; }
    GovernanceProperties *properties() const { return m_properties; }
    // Whether the signed-in registry user wrote this document.
    bool mine() const;
    // The header's registry action, shown for a pattern whose copies differ.
    WorkspaceGlassAction *registryAction() const { return m_registryAction; }
    // Saves the draft, then shows the pattern beside its registry copy.
    void openReview(const RegistryReviewTarget &target);
    QDialog *review() const;
    // The git label of the file's pending change, none without one.
    std::optional<std::string> change() const;

    void copy();
    void rename(const std::string &name);
    void trash();
    void commit();
    // The window is closing: true lets it close.
    bool closing();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    // The document tab's rows, top to bottom, and the content area under
    // them; built once, shown and hidden by `refreshRows`.
    void buildDocumentTab();
    void addHeaderRow(QVBoxLayout *column);
    void addModeRow(QVBoxLayout *column);
    void addNoticeRows(QVBoxLayout *column);
    void addBanners(QVBoxLayout *column);
    void addContent(QVBoxLayout *column);
    void refreshRows();
    void openMoreMenu();
    Binding<QString> editorBinding();
    void refresh();
    void refreshMenu();
    void refreshRegistry();
    void publishEditor();
    void start();
    void refreshGit();
    void leave();
    void showConfirmation();
    void showMatchingFiles();
    // Runs a file operation off the main thread, then `done` here with its
    // failure's sentence, none on success.
    void runFileWork(std::function<void()> work, std::function<void(std::optional<std::string>)> done);

    QPointer<AppModel> m_model;
    std::filesystem::path m_project;
    Services m_services;
    std::unique_ptr<GovernanceDocument> m_doc;
    std::shared_ptr<WorkspaceGitModel> m_git;
    std::unique_ptr<ProjectFileEvents> m_observation;
    std::vector<NotificationHub::Subscription> m_subscriptions;
    Tab m_tab = Tab::preview;
    bool m_showingChanges = false;
    bool m_started = false;
    bool m_left = false;
    bool m_trashed = false;
    std::optional<bool> m_layoutOwned;
    QVBoxLayout *m_root;
    QWidget *m_documentTab = nullptr;
    GovernanceConversationPane *m_pane = nullptr;
    QLabel *m_author = nullptr;
    RegistrySyncBadge *m_badge = nullptr;
    WorkspaceGlassAction *m_registryAction = nullptr;
    QPointer<QDialog> m_review;
    QLabel *m_saveStatus = nullptr;
    QWidget *m_warningRow = nullptr;
    SymbolView *m_warningSymbol = nullptr;
    ThemedLabel *m_warning = nullptr;
    QLabel *m_changeLabel = nullptr;
    QWidget *m_lockBanner = nullptr;
    QWidget *m_changesBanner = nullptr;
    QPushButton *m_showChanges = nullptr;
    QLabel *m_readOnly = nullptr;
    QLabel *m_registryFailure = nullptr;
    GovernanceReadmeNotice *m_readme = nullptr;
    QWidget *m_errorRow = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_useFile = nullptr;
    QLabel *m_gitError = nullptr;
    QLabel *m_gitNotice = nullptr;
    QWidget *m_modePicker = nullptr;
    GovernanceProperties *m_properties = nullptr;
    QStackedLayout *m_content = nullptr;
    GovernanceReading *m_preview = nullptr;
    NativeSourceEditor *m_editor = nullptr;
    TranscriptView *m_changes = nullptr;
    std::string m_shownChanges;
    ConversationToolbarIcon *m_moreButton = nullptr;
    QMenu *m_more = nullptr;
    QPointer<QWidget> m_confirmation;
};

} // namespace quorl
