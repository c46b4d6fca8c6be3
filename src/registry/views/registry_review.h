#pragma once

#include "registry/registry_pattern.h"
#include "registry/registry_review_state.h"
#include "registry/registry_review_target.h"

#include <QDialog>
#include <QPointer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace quorl {

class Clock;
class GovernanceUpdates;
class LongTextLabel;
class NotificationHub;
class RegistryAccountLine;
class RegistryLibrary;
class RegistryReviewMetadata;
class TranscriptView;
class TranscriptViewport;

// The registry website's pattern page lives under this address.
inline constexpr const char *registryWebsite = "https://quorl.dev";

// One pattern beside its registry copy: publish it, take or add the
// registry version, delete it from the registry, or settle a publication
// whose outcome was lost. Shown as a sheet over its opener; it closes
// itself when an action succeeds and hands the resulting file to `saved`.
class RegistryReview final : public QDialog {
    Q_OBJECT
public:
    struct Services {
        RegistryLibrary &library;
        Clock &clock;
        // Hears that the registry copy was deleted.
        NotificationHub &hub;
        GovernanceUpdates *updates = nullptr;
        // Opens a web address in the browser chosen for it.
        std::function<void(const QUrl &link)> openWeb;
        QUrl website = QUrl(QString::fromLatin1(registryWebsite));
    };
    using Saved = std::function<void(const GovernanceItem &item)>;

    RegistryReview(std::filesystem::path project, RegistryReviewTarget target, Saved saved, Services services,
                   QWidget *parent = nullptr);
    ~RegistryReview() override;

    const RegistryReviewTarget &target() const { return m_target; }
    RegistryReviewShape shape() const;
    const std::optional<RegistryPattern> &remote() const { return m_remote; }
    const std::optional<std::string> &error() const { return m_error; }
    const std::optional<std::string> &notice() const { return m_notice; }
    bool busy() const { return m_busy; }
    bool pending() const { return m_pending; }
    const std::string &visibility() const { return m_visibility; }
    void setVisibility(const std::string &visibility);

    // Ends when the copy is loaded, or loading failed.
    QCoro::Task<void> load();
    QCoro::Task<void> publish();
    QCoro::Task<void> recover();
    QCoro::Task<void> remove();
    // Writes the registry's copy into the project's patterns, off the main
    // thread.
    QCoro::Task<void> install();
    void forgetPending();
    void openWebsite();

    QPushButton *button(const QString &title) const;
    QLabel *headingText() const { return m_heading; }
    QWidget *localColumn() const { return m_localColumn; }
    QWidget *remoteColumn() const { return m_remoteColumn; }
    TranscriptView *localText() const { return m_localText; }
    TranscriptView *remoteText() const { return m_remoteText; }

    void reject() override;

Q_SIGNALS:
    // After every change of what the window shows.
    void redrawn();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The waits of the actions above: each reaches the window only through
    // `self`, which a window closed meanwhile leaves empty.
    static QCoro::Task<void> loading(QPointer<RegistryReview> self);
    static QCoro::Task<void> publishing(QPointer<RegistryReview> self);
    static QCoro::Task<void> recovering(QPointer<RegistryReview> self);
    static QCoro::Task<void> removing(QPointer<RegistryReview> self);
    static QCoro::Task<void> installing(QPointer<RegistryReview> self);
    void build();
    void redraw();
    void fail(const std::exception &error);
    bool confirm(const QString &title, const QString &message, const QString &action);

    std::filesystem::path m_project;
    RegistryReviewTarget m_target;
    Saved m_saved;
    Services m_services;
    std::optional<RegistryPattern> m_remote;
    std::optional<std::string> m_error;
    // What the registry kept other than what was asked, after a publication.
    std::optional<std::string> m_notice;
    bool m_busy = false;
    std::string m_visibility = "public";
    bool m_pending = false;
    bool m_loadStarted = false;
    bool m_layoutPublishing = false;
    bool m_layoutKnown = false;

    TranscriptViewport *m_localViewport;
    TranscriptViewport *m_remoteViewport;
    QVBoxLayout *m_column = nullptr;
    QLabel *m_heading = nullptr;
    QPushButton *m_cancel = nullptr;
    LongTextLabel *m_title = nullptr;
    RegistryAccountLine *m_account = nullptr;
    LongTextLabel *m_byline = nullptr;
    QWidget *m_notes = nullptr;
    QLabel *m_versionLine = nullptr;
    QWidget *m_warning = nullptr;
    QLabel *m_warningText = nullptr;
    QWidget *m_columns = nullptr;
    QWidget *m_localColumn = nullptr;
    QLabel *m_localHeading = nullptr;
    RegistryReviewMetadata *m_localMetadata = nullptr;
    TranscriptView *m_localText = nullptr;
    QWidget *m_remoteColumn = nullptr;
    QLabel *m_remoteHeading = nullptr;
    RegistryReviewMetadata *m_remoteMetadata = nullptr;
    TranscriptView *m_remoteText = nullptr;
    QWidget *m_visibilityRow = nullptr;
    QWidget *m_visibilityChoice = nullptr;
    QLabel *m_visibilityNote = nullptr;
    QLabel *m_errorText = nullptr;
    QLabel *m_noticeText = nullptr;
    QWidget *m_pendingRow = nullptr;
    QPushButton *m_check = nullptr;
    QPushButton *m_allow = nullptr;
    QLabel *m_takeNote = nullptr;
    QWidget *m_progress = nullptr;
    QPushButton *m_website = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_take = nullptr;
    QPushButton *m_publish = nullptr;
};

} // namespace quorl
