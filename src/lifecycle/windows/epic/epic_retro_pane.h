#pragma once

#include "lifecycle/engine/snapshot/work_snapshot.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class QPushButton;
class QVBoxLayout;

namespace quorl {

class AppModel;
class ConversationRuntime;
class EmbeddedConversation;
class ProjectStore;
class ReportCardText;
class RetroTick;
class WorkPaneHeader;
struct ConversationViewServices;

// An epic's retro from start to finish: start it (or again), watch its
// conversation while it works, then read the report card, hand it to the
// project manager and tick it off. What it shows follows from the epic
// entry and from whether the retro's conversation is live in this app.
class EpicRetroPane final : public QWidget {
    Q_OBJECT
public:
    static constexpr double cardWidth = 883.2;
    static constexpr const char *startHelp =
        "Open a new retro on the same notes and measurements; this one is closed";

    EpicRetroPane(AppModel &model, std::shared_ptr<ProjectStore> store, EpicEntry epic,
                  const ConversationViewServices *services, QWidget *parent = nullptr);
    ~EpicRetroPane() override;

    void setEpic(EpicEntry epic);

    // "Act on the report card of the epic ‘<title>’ …".
    static QString actRequest(const std::string &title);

    bool starting() const { return m_starting; }
    WorkPaneHeader *header() const { return m_header; }
    // Each null unless shown.
    QPushButton *startControl() const { return m_start; }
    QPushButton *conversationButton() const { return m_conversation; }
    RetroTick *tick() const { return m_tick; }
    ReportCardText *card() const { return m_card; }
    EmbeddedConversation *embedded() const { return m_embedded; }

    // What both start controls do.
    void startAgain();

private:
    static QCoro::Task<void> runRestart(QPointer<EpicRetroPane> pane, QPointer<AppModel> model, QUuid epic);
    std::shared_ptr<ConversationRuntime> runtime() const;
    void refresh();
    void rebuildHeader();
    void rebuildBody();

    QPointer<AppModel> m_model;
    std::shared_ptr<ProjectStore> m_store;
    EpicEntry m_epic;
    const ConversationViewServices *m_services;
    bool m_starting = false;
    // The conversation the start control follows for its busy flag.
    std::shared_ptr<ConversationRuntime> m_watched;

    QVBoxLayout *m_layout;
    WorkPaneHeader *m_header = nullptr;
    QWidget *m_body = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_conversation = nullptr;
    RetroTick *m_tick = nullptr;
    ReportCardText *m_card = nullptr;
    EmbeddedConversation *m_embedded = nullptr;
};

} // namespace quorl
