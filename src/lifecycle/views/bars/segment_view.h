#pragma once

#include "lifecycle/views/bars/segment_look.h"
#include "platform/theme/quorl_theme.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace quorl {

class Pulse;

// One drawn piece of a stage bar: a block of the full bar, a pill of the
// compressed bar, or one of the single pills.
struct SegmentPiece {
    enum class Fill { state, success, none };

    QString text;
    QString symbol;
    SegmentLabel label{SegmentState::todo, false, false};
    // A colour of its own instead of the label's (the not-started pill).
    std::optional<ThemeColour> textColour;
    Fill fill = Fill::state;
    bool outlined = false;
    // A capsule, or a block rounding the bar's ends.
    bool capsule = false;
    bool first = false;
    bool last = false;
    double height = 16;
    // A fixed width and no text (the small pills of the compressed bar).
    std::optional<double> width;
    // Takes the width it is given and cuts its text to it; otherwise it
    // keeps its ideal width.
    bool fitsWidth = false;
    bool pulses = false;
    QString tooltip;
};

class SegmentView final : public QWidget {
    Q_OBJECT
public:
    SegmentView(SegmentPiece piece, QWidget *bar);

    const SegmentPiece &piece() const { return m_piece; }
    QPainterPath shape() const;
    // The ring of a piece that pulses; none for the others, which a long
    // table makes by the hundred.
    Pulse *pulse() const { return m_pulse; }
    // The text as drawn in the present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double symbolWidth() const;

    SegmentPiece m_piece;
    QFont m_font;
    Pulse *m_pulse = nullptr;
};

// A bar of segment views that paints their pulse rings behind them.
class SegmentBar : public QWidget {
    Q_OBJECT
public:
    const std::vector<SegmentView *> &pieces() const { return m_pieces; }

protected:
    using QWidget::QWidget;

    // A block of a full bar; the blocks share the bar's width by weight.
    struct Block {
        QString text;
        SegmentState state;
        // The block the bar is at: bold, and pulsing while it runs.
        bool now;
        QString tooltip;
        double weight;
    };

    SegmentView *add(SegmentPiece piece);
    // The full bar: a 16 px row of the blocks, as wide as it is given.
    void drawBlocks(const std::vector<Block> &blocks);
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<SegmentView *> m_pieces;
};

} // namespace quorl
