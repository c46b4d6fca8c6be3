#pragma once

#include "lifecycle/views/bars/segment_view.h"
#include "record/queries/story_not_started.h"
#include "record/types/stage_segment.h"

#include <optional>
#include <string>
#include <vector>

namespace quorl {

enum class StageBarForm { full, compressed, short_ };

// Where a story, an epic or a release stands: the full bar of labelled
// blocks sharing the width, the compressed row of small pills with one
// text, or one short pill. A story not started shows a "Ready" or "Held"
// pill instead, and a merged story a "Merged" pill.
class StageBar final : public SegmentBar {
    Q_OBJECT
public:
    enum class Drawing { notStarted, merged, form };

    StageBar(std::vector<StageSegment> segments, StageBarForm form, bool lean, std::vector<std::string> parts,
             std::optional<StoryNotStarted> notStarted, QWidget *parent = nullptr);

    // Not started wins over everything, then a story whose last stage,
    // merged, is done, then the form.
    static Drawing drawing(const std::vector<StageSegment> &segments, std::optional<StoryNotStarted> notStarted);

private:
    void draw(StageBarForm form, std::optional<StoryNotStarted> notStarted);
    void drawFull();
    void drawCompressed();
    void drawShort();
    void drawNotStarted(StoryNotStarted notStarted);
    void drawMerged();

    std::vector<StageSegment> m_segments;
    bool m_lean;
    std::vector<std::string> m_parts;
    std::optional<std::size_t> m_now;
};

} // namespace quorl
