#pragma once

#include "conversations/views/transcript/transcript_text_view.h"
#include "core/notification_hub.h"
#include "governance/governance_item.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace quorl {

class Clock;
class ConversationToolbarIcon;
class GovernanceReading;
class GovernanceStore;
class GovernanceUpdates;
class ProjectFileEvents;
class RegistryLibrary;
class RegistryReview;
class RegistrySyncBadge;
class ThemedLabel;
class TranscriptViewport;
class WorkspaceGlassAction;
class WorkspaceGlassButton;

// One pattern or principle read in place over the library page: a header
// that says what it is, shows a pattern's registry state and carries the
// actions, over the reading view. While on screen it rereads its library
// when the project's files change or any document is saved, and keeps
// the document as last read when the file is gone or cannot be listed.
// The page frames it and decides what its four actions do; it never moves
// itself to another document. Main thread; listing runs on a worker.
class GovernanceQuickLook final : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> close;
        std::function<void()> edit;
        // Empty at either end of the page's cards: the chevron is disabled.
        std::function<void()> previous;
        std::function<void()> next;
    };
    struct Services {
        NotificationHub &hub;
        Clock &clock;
        RegistryLibrary &registry;
        TranscriptLinkActions links = {};
        // Announces what the registry review writes; may be none.
        GovernanceUpdates *updates = nullptr;
    };

    GovernanceQuickLook(std::filesystem::path project, GovernanceItem initial, Actions actions, Services services,
                        QWidget *parent = nullptr);
    ~GovernanceQuickLook() override;

    const GovernanceItem &item() const { return m_item; }
    // Whether the shown pattern is the person's own to publish: an unlinked
    // one always is; a linked one only when its cached registry copy was
    // written by the signed-in user.
    static bool mine(const GovernanceItem &item, const RegistryLibrary &registry);

    // Lists the document's library on a worker and takes its entry for the
    // shown file; a newer reload wins over an older one still running.
    QCoro::Task<void> reload();
    // How many reloads the notifications and callers have started.
    std::uint64_t reloadsStarted() const { return m_reloads; }

    const ThemedLabel &kindLabel() const { return *m_kindText; }
    // Null on a principle.
    RegistrySyncBadge *syncBadge() const { return m_badge; }
    // Null on a principle; hidden where the sync state offers no review.
    WorkspaceGlassAction *reviewAction() const { return m_review; }
    WorkspaceGlassAction &editAction() const { return *m_edit; }
    ConversationToolbarIcon &previousButton() const { return *m_previous; }
    ConversationToolbarIcon &nextButton() const { return *m_next; }
    WorkspaceGlassButton &closeButton() const { return *m_close; }
    GovernanceReading &reading() const { return *m_reading; }
    // The registry review while its sheet is open.
    RegistryReview *reviewSheet() const;
    // The watcher of the project folder, held while on screen.
    const ProjectFileEvents *observation() const { return m_observation.get(); }

    void openReview();

Q_SIGNALS:
    // After each reload ends, whether it changed the document or not.
    void reloaded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static QCoro::Task<void> reloading(QPointer<GovernanceQuickLook> self, std::uint64_t ticket,
                                       GovernanceStore store);
    void redraw();
    void adopt(GovernanceItem item);

    std::filesystem::path m_project;
    GovernanceItem m_item;
    Actions m_actions;
    Services m_services;
    std::unique_ptr<TranscriptViewport> m_viewport;
    std::unique_ptr<ProjectFileEvents> m_observation;
    std::vector<NotificationHub::Subscription> m_subscriptions;
    std::uint64_t m_reloads = 0;

    ThemedLabel *m_kindText = nullptr;
    RegistrySyncBadge *m_badge = nullptr;
    WorkspaceGlassAction *m_review = nullptr;
    WorkspaceGlassAction *m_edit = nullptr;
    ConversationToolbarIcon *m_previous = nullptr;
    ConversationToolbarIcon *m_next = nullptr;
    WorkspaceGlassButton *m_close = nullptr;
    GovernanceReading *m_reading = nullptr;
    QPointer<RegistryReview> m_sheet;
};

} // namespace quorl
