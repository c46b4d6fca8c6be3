#pragma once

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

class QHBoxLayout;
class QScrollArea;

namespace quorl {

class ConversationRuntime;

// The row of attachments staged in the composer, each with its preview
// button and its remove button; no room at all while nothing is staged.
class StagedAttachmentStrip final : public QWidget {
    Q_OBJECT

public:
    explicit StagedAttachmentStrip(ConversationRuntime &runtime, QWidget *parent = nullptr);

    // Takes every attachment with this id out of the staged list and saves
    // the local state at once; the stored copy stays.
    void remove(const std::string &id);

private:
    void rebuild();

    QPointer<ConversationRuntime> m_runtime;
    QScrollArea *m_scroll;
    QHBoxLayout *m_row;
    std::vector<std::string> m_shownIDs;
    bool m_rebuildQueued = false;
};

// The inspector's list of the attachments in the loaded history.
class ConversationAttachments final : public QWidget {
    Q_OBJECT

public:
    explicit ConversationAttachments(ConversationRuntime &runtime, QWidget *parent = nullptr);

private:
    void rebuild();

    QPointer<ConversationRuntime> m_runtime;
    bool m_rebuildQueued = false;
};

} // namespace quorl
