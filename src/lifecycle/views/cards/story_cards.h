#pragma once

#include "conversations/composer/input_chip_model.h"
#include "lifecycle/engine/record/card_line.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "platform/theme/quorl_theme.h"
#include "record/types/stage_segment.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class CardFrame;
class Pulse;

using InputOpener = std::function<void(const QUuid &input)>;

// A story's status as an 18-point symbol, labelled with the status and the
// input that waits on the person. A question or a review with a chip that
// names its input and an opener is a button that opens the input: a click,
// or Return, Enter or Space once Tab has reached it.
class StoryStatusCircle final : public QWidget {
    Q_OBJECT
public:
    struct Look {
        const char *symbol;
        ThemeColour tint;
        const char *text;
    };
    static Look look(StoryStatus status);
    static ThemeColour tint(StoryStatus status);
    // The status text, then the chip's text (its own word never).
    static QString label(StoryStatus status, const std::optional<InputChipModel> &chip);
    static bool clickable(StoryStatus status, const std::optional<InputChipModel> &chip, bool opens);

    StoryStatusCircle(StoryStatus status, std::optional<InputChipModel> chip, InputOpener open,
                      QWidget *parent = nullptr);

    bool clickable() const { return m_clickable; }
    bool pulsing() const;
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void openInput();

    StoryStatus m_status;
    std::optional<InputChipModel> m_chip;
    InputOpener m_open;
    bool m_clickable;
    Pulse *m_pulse;
};

// One story as a card: its title and status circle; while under way also
// its warnings, its stage bar and its subtask lines.
struct StoryCardValues {
    std::string title;
    StoryStatus status = StoryStatus::upcoming;
    std::optional<InputChipModel> chip;
    std::vector<StageSegment> segments;
    std::vector<std::string> parts;
    std::vector<CardLine> subtasks;
    std::vector<std::string> warnings;
    bool selected = false;
};
// With `open` the card is a list item named by its title that Tab reaches
// and Return, Enter or Space opens, as a click does.
CardFrame *storyCard(const StoryCardValues &story, InputOpener openInput, std::function<void()> open = {},
                     QWidget *parent = nullptr);

// One epic as a card: title and chip, warnings, stage bar, the plan note,
// the caller's release pointer and the epic's story lines.
struct EpicCardValues {
    std::string title;
    std::optional<InputChipModel> chip;
    std::vector<StageSegment> segments;
    std::vector<CardLine> stories;
    std::vector<std::string> warnings;
    std::optional<std::string> note;

    bool operator==(const EpicCardValues &) const = default;
};
// With `open` the card is a list item named by its title that Tab reaches
// and Return, Enter or Space opens, as a click does.
CardFrame *epicCard(const EpicCardValues &epic, QWidget *releasePointer, std::function<void()> open = {},
                    QWidget *parent = nullptr);

// A piece of work on one line: title, the waiting input's chip, warnings,
// the short stage bar and its time, the times of stacked cards lined up.
struct LeanCardValues {
    std::string title;
    std::optional<InputKind> input;
    std::vector<StageSegment> segments;
    std::string time;
    std::optional<std::string> timeHelp;
    std::vector<std::string> warnings;
};
CardFrame *leanCard(const LeanCardValues &card, QWidget *parent = nullptr);

} // namespace quorl
