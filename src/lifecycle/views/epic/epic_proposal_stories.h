#pragma once

#include "lifecycle/engine/snapshot/work_snapshot.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace quorl {

class NextStepLink;

// The read-only list of a proposed epic's stories, one group per phase of
// its plan and then the stories in no phase. The epic window's sidebar
// places it; "Change stories" is offered only when the host passes the
// action, which opens the story picker beside the list.
class EpicProposalStories final : public QWidget {
    Q_OBJECT
public:
    struct Group {
        std::string label;
        std::string note;
        std::vector<StoryEntry> stories;

        bool operator==(const Group &) const = default;
    };

    // A phase group follows the phase's own story list and the last group
    // each story's own phase, so a story a phase lists but whose phase id
    // is empty shows in both.
    static std::vector<Group> groups(const EpicEntry &epic, const WorkSnapshot &snapshot);

    EpicProposalStories(const EpicEntry &epic, const WorkSnapshot &snapshot, std::function<void()> changeStories,
                        QWidget *parent = nullptr);

    // Draws the list again from new inputs.
    void setContent(const EpicEntry &epic, const WorkSnapshot &snapshot, std::function<void()> changeStories);

    NextStepLink *changeButton() const { return m_change; }

private:
    QWidget *header(const Group &group, bool first);
    QWidget *row(const StoryEntry &story);

    QVBoxLayout *m_column;
    std::function<void()> m_changeStories;
    NextStepLink *m_change = nullptr;
};

} // namespace quorl
