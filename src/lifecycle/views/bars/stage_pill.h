#pragma once

#include "lifecycle/views/bars/segment_look.h"
#include "record/types/stage_segment.h"

#include <QWidget>

namespace quorl::LifecycleParts {

// The one stage pill of an item still in planning: upper-case text on a
// capsule in its state's colour, never narrowed.
class StagePill final : public QWidget {
    Q_OBJECT
public:
    StagePill(const QString &text, SegmentState state, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    SegmentLabel m_look;
};

} // namespace quorl::LifecycleParts
