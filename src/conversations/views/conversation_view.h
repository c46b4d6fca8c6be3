#pragma once

#include "app/conversations/conversation_history_selection.h"
#include "conversations/conversation_aura_state.h"
#include "conversations/conversation_header_state.h"
#include "conversations/views/conversation_header.h"
#include "conversations/views/conversation_view_services.h"
#include "core/notification_hub.h"
#include "core/time/clock.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QSplitter;
class QStackedWidget;

namespace quorl {

class AppModel;
class ComposerEditorHandle;
class ConversationHistorySheet;
class ConversationInputRegion;
class ConversationInspector;
class ConversationLifecycleModel;
class ConversationReadPresence;
class ConversationRuntime;
class TranscriptNavigation;
class TranscriptView;
class TranscriptViewport;

// One conversation with an agent, wherever it is shown: the header, the
// transcript beside an optional inspector, and the input region below. The
// host decides through plain options how it behaves; the view keeps only
// what it shows (the editor's height, the open inspector tab, a chosen
// history point) and acts through the application model and the
// conversation's lifecycle model, whose facts it keeps fresh while shown:
// one load every 5 seconds and one more at every record change.
class ConversationView final : public QWidget {
    Q_OBJECT

public:
    static constexpr Duration lifecycleInterval = std::chrono::seconds(5);

    ConversationView(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                     const ConversationViewServices &services, ConversationViewOptions options,
                     QWidget *parent = nullptr);
    ~ConversationView() override;

    const std::shared_ptr<ConversationRuntime> &runtime() const { return m_runtime; }
    const ConversationViewOptions &options() const { return m_options; }
    ConversationLifecycleModel &lifecycle() const { return *m_lifecycle; }
    ConversationInputRegion &inputRegion() const { return *m_region; }
    TranscriptViewport &viewport() const;
    ComposerEditorHandle &editorHandle() const { return *m_editorHandle; }
    ConversationAuraState aura() const;
    // What the header shows now.
    ConversationHeader::Inputs headerInputs() const;
    const std::optional<ConversationHistorySelection> &historySelection() const { return m_historySelection; }
    // How many lifecycle loads the view started, and how many of them ended.
    int lifecycleLoads() const { return m_loads; }
    int lifecycleLoadsEnded() const { return m_loadsEnded; }

    // A transcript entry's roll back or fork, as the transcript asks it:
    // the sheet that confirms it opens for the point chosen.
    void chooseHistoryAction(const TranscriptEntry &entry, ConversationHistoryAction action);
    ConversationHistorySheet *historySheet() const;

    // The open inspector tab; none while the column is closed. A docked
    // conversation shows no inspector.
    const std::optional<ConversationInspectorTab> &inspectorTab() const { return m_inspectorTab; }
    void setInspectorTab(std::optional<ConversationInspectorTab> tab);
    ConversationInspector *inspector() const { return m_inspector; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeTranscriptColumn();
    void refresh();
    void refreshHeader();
    void refreshTranscript();
    void placeInspector();
    void placeNavigation();
    void publish();
    ConversationHeader::Inputs headerInputsFor(ConversationAuraState aura) const;
    void startTask();
    void stopTask();
    void loadLifecycle();
    void loadLoop(int generation);
    std::function<void()> ownPopOut() const;

    QPointer<AppModel> m_model;
    std::shared_ptr<ConversationRuntime> m_runtime;
    const ConversationViewServices &m_services;
    ConversationViewOptions m_options;
    ConversationLifecycleModel *m_lifecycle;
    ComposerEditorHandle *m_editorHandle;
    std::optional<ConversationHistorySelection> m_historySelection;
    std::optional<ConversationInspectorTab> m_inspectorTab;
    ConversationInspector *m_inspector = nullptr;
    QPointer<ConversationHistorySheet> m_sheet;

    ConversationHeader *m_header = nullptr;
    QSplitter *m_split = nullptr;
    QWidget *m_transcriptColumn = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    QPushButton *m_reload = nullptr;
    QWidget *m_stackArea = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_empty = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyDetail = nullptr;
    TranscriptView *m_transcript = nullptr;
    // The revision of the runtime's entries the transcript was given last.
    std::uint64_t m_entriesShown = 0;
    TranscriptNavigation *m_navigation = nullptr;
    ConversationInputRegion *m_region = nullptr;
    ConversationReadPresence *m_presence = nullptr;

    bool m_shownOnce = false;
    int m_generation = 0;
    int m_loads = 0;
    int m_loadsEnded = 0;
    TimerHandle m_nextLoad;
    NotificationHub::Subscription m_recordChanges;
};

} // namespace quorl
