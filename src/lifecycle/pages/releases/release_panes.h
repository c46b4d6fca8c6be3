#pragma once

#include "conversations/views/embedded_conversation.h"
#include "lifecycle/engine/releases/releases_snapshot.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace quorl {

class AppModel;
class ConversationRuntime;
struct ConversationViewServices;

// The release agent's own conversation, embedded; or one line saying why
// there is none to show. It follows the shared conversation list.
class ReleaseAgentPane final : public QWidget {
    Q_OBJECT
public:
    ReleaseAgentPane(AppModel &model, ReleasesSnapshot::Entry entry, EmbeddedPopOut popOut,
                     const ConversationViewServices *services, QWidget *parent = nullptr);

    void setEntry(ReleasesSnapshot::Entry entry);
    // The first runtime of the shared list carrying the agent's id.
    static std::shared_ptr<ConversationRuntime> runtime(const AppModel &model, const ReleasesSnapshot::Entry &entry);
    EmbeddedConversation *conversation() const { return m_conversation; }

private:
    void refresh();

    QPointer<AppModel> m_model;
    ReleasesSnapshot::Entry m_entry;
    EmbeddedPopOut m_popOut;
    const ConversationViewServices *m_services;
    EmbeddedConversation *m_conversation = nullptr;
    bool m_explained = false;
    std::optional<QUuid> m_explainedAgent;
};

// How a started release is doing: time under way, tokens, tests run and
// the bar of its release tests, measured up to the snapshot's `now`.
class ReleasePerformancePane final : public QWidget {
    Q_OBJECT
public:
    struct Bar {
        QString label;
        double seconds;
        bool running;
    };

    ReleasePerformancePane(const ReleasesSnapshot::Entry &entry, Date now, QWidget *parent = nullptr);

    static QString underWay(const ReleasesSnapshot::Entry &entry, Date now);
    static std::vector<Bar> bars(const ReleasesSnapshot::Entry &entry);
    // The largest bar's seconds, never below 1.
    static double scale(const std::vector<Bar> &bars);
};

} // namespace quorl
