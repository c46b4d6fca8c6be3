#pragma once

#include "conversations/conversation_window_target.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVariantAnimation;

namespace quorl {

class ConversationToolbarIcon;
class SystemMotion;

// The header's segmented control over the inspector's tabs: one icon per
// tab on a toolbar plate, a capsule behind the open one that glides to the
// next in 0.16 s (and jumps when the desktop asks for less motion), and on
// the Claude tab a badge with the count of open to-dos and processes.
// Clicking the open tab closes the inspector; any other opens or switches.
// The open tab belongs to the host, which is told of every choice.
class ConversationInspectorPicker final : public QWidget {
    Q_OBJECT

public:
    static constexpr int glideMilliseconds = 160;
    using Select = std::function<void(std::optional<ConversationInspectorTab>)>;

    ConversationInspectorPicker(std::optional<ConversationInspectorTab> selection,
                                std::vector<ConversationInspectorTab> tabs, int claudeCount, SystemMotion *motion,
                                Select select, QWidget *parent = nullptr);

    const std::optional<ConversationInspectorTab> &selection() const { return m_selection; }
    // The host's open tab changed; the capsule follows.
    void setSelection(std::optional<ConversationInspectorTab> selection);
    int claudeCount() const { return m_claudeCount; }
    void setClaudeCount(int count);
    // Clicks the tab's segment.
    void click(ConversationInspectorTab tab);
    ConversationToolbarIcon *segment(ConversationInspectorTab tab) const;
    // Whether the capsule is moving now.
    bool gliding() const;

    static QString symbol(ConversationInspectorTab tab);
    // The segment's help: "Hide " and the title while its tab is open, else
    // the tab's description, with " · " and the count on Claude.
    static QString help(ConversationInspectorTab tab, bool open, int claudeCount);
    // The title, with ", " and the count on Claude when there is one.
    static QString accessibleLabel(ConversationInspectorTab tab, int claudeCount);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh(bool animated);
    QRect capsuleTarget() const;

    std::optional<ConversationInspectorTab> m_selection;
    std::vector<ConversationInspectorTab> m_tabs;
    int m_claudeCount = 0;
    QPointer<SystemMotion> m_motion;
    Select m_select;
    std::vector<ConversationToolbarIcon *> m_segments;
    QWidget *m_capsule = nullptr;
    QWidget *m_badge = nullptr;
    QVariantAnimation *m_glide = nullptr;
};

} // namespace quorl
