#pragma once

#include "lifecycle/views/bars/segment_look.h"
#include "platform/theme/quorl_theme.h"

#include <QString>
#include <QLayoutItem>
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

// One piece of a bar, drawn by the bar rather than made a widget of its
// own: a long table shows a stage bar on every row, and a widget for each
// piece made its scrolling slow. The bar's layout places it as it would a
// widget of the piece's size: a fixed height, and a fixed width unless it
// fits the width it is given.
class SegmentView final : public QLayoutItem {
public:
    explicit SegmentView(SegmentPiece piece);

    const SegmentPiece &piece() const { return m_piece; }
    // The outline, in the bar's coordinates.
    QPainterPath shape() const;
    // The ring of a piece that pulses; none for the others, which a long
    // table shows by the hundred.
    Pulse *pulse() const { return m_pulse; }
    void setPulse(Pulse *pulse) { m_pulse = pulse; }
    // The text as drawn in the present width.
    QString shownText() const;
    void paint(QPainter &painter, const QPalette &palette, double pixelRatio) const;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool isEmpty() const override { return false; }
    QRect geometry() const override { return m_geometry; }
    void setGeometry(const QRect &rect) override;

private:
    double symbolWidth() const;
    QPainterPath outline(const QRectF &bounds) const;
    // The least size the piece is drawn at, whatever the room it is given.
    QSize leastSize() const;

    SegmentPiece m_piece;
    QFont m_font;
    Pulse *m_pulse = nullptr;
    QRect m_geometry;
};

// A bar that draws its segment pieces, their pulse rings behind them, and
// shows the tooltip of the piece under the pointer.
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

    // The piece, for the bar's layout to place.
    SegmentView *add(SegmentPiece piece);
    // What the pieces' tooltips tell, for assistive technology, which has
    // no piece of its own to read them from: called once they are added.
    void describePieces();
    // The full bar: a 16 px row of the blocks, as wide as it is given.
    void drawBlocks(const std::vector<Block> &blocks);
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    std::vector<SegmentView *> m_pieces;
};

} // namespace quorl
