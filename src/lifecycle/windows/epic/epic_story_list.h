#pragma once

#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "lifecycle/models/work_popout_target.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace quorl {

// The row that opens or closes one phase of the story list: its chevron,
// "p · name" and the merged count.
class EpicPhaseRow final : public QAbstractButton {
    Q_OBJECT
public:
    EpicPhaseRow(const PhaseEntry &phase, const std::vector<StoryEntry> &stories, bool open,
                 QWidget *parent = nullptr);

    bool open() const { return m_open; }
    // "1 of 3", and its tooltip "1 of 3 stories merged".
    static QString count(const std::vector<StoryEntry> &stories);
    static QString countHelp(const std::vector<StoryEntry> &stories);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_open;
};

// The epic's stories once it is picked up: its phases, each opening on the
// person's choice or else by the rule below, with their stories as cards,
// then the stories in no phase. It keeps no state: the window builds it
// again whenever its snapshot, section or a phase's choice changes.
class EpicStoryList final : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(const EpicSection &)> pick;
        // The phase and the choice to keep for it.
        std::function<void(const QUuid &, bool)> toggle;
        std::function<void(const QUuid &)> openInput;
    };

    // `eased` is the phase just opened or closed: its stories unfold or
    // fold in 0.15 s, eased in and out, instead of standing there at once.
    EpicStoryList(const EpicEntry &epic, const WorkSnapshot &snapshot, const EpicSection &section,
                  const std::map<QUuid, bool> &phaseOpen, Hooks hooks, std::optional<QUuid> eased = std::nullopt,
                  QWidget *parent = nullptr);

    // Open when it holds the story shown; closed when empty or all merged;
    // else open once one of its stories has started or merged.
    static bool phaseOpenByDefault(const std::vector<StoryEntry> &stories, const EpicSection &section);

    const std::vector<EpicPhaseRow *> &phaseRows() const { return m_rows; }
    // The cards in drawing order, each with its story.
    const std::vector<std::pair<QUuid, QWidget *>> &cards() const { return m_cards; }
    // The unfolding or folding of the eased phase while it runs; null after.
    QVariantAnimation *easing() const
    {
        return m_easing && m_easing->state() == QAbstractAnimation::Running ? m_easing.data() : nullptr;
    }

private:
    QWidget *cardColumn(const std::vector<StoryEntry> &stories, const EpicSection &section);
    QWidget *phaseBody(const PhaseEntry &phase, const EpicEntry &epic, const std::vector<StoryEntry> &stories,
                       const EpicSection &section, QWidget *parent);
    void ease(QWidget *body, bool open);

    Hooks m_hooks;
    std::vector<EpicPhaseRow *> m_rows;
    std::vector<std::pair<QUuid, QWidget *>> m_cards;
    QPointer<QVariantAnimation> m_easing;
};

} // namespace quorl
