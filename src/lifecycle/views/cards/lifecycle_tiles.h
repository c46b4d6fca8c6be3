#pragma once

#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;
class QScrollArea;

namespace quorl {

class TileRows;

// A tile: a 33.6-high head row above its body, on the page colour (muted
// when discovered), with lines on its right and bottom edges so that
// touching tiles draw a grid.
class LifecycleTile final : public QWidget {
    Q_OBJECT
public:
    static constexpr double headHeight = 33.6;
    // Between the items of the body.
    static constexpr double bodySpacing = 4.8;

    LifecycleTile(bool discovered, QWidget *head, std::vector<QWidget *> content, QWidget *parent = nullptr);

    bool discovered() const { return m_discovered; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_discovered;
};

// The standard head of a tile: symbol, name, kind tag and, at the right
// end, the trailing item.
class TileHead final : public QWidget {
    Q_OBJECT
public:
    TileHead(const std::optional<QString> &symbol, const QString &name, const QString &kind, QWidget *trailing,
             QWidget *parent = nullptr);
};

// Tiles in as many equal columns as fit 403.2 each, row by row, each row
// as tall as its tallest tile, in a vertical scroll region.
class LifecycleTileGrid final : public QWidget {
    Q_OBJECT
public:
    explicit LifecycleTileGrid(std::vector<QWidget *> tiles, QWidget *parent = nullptr);

    TileRows &rows() const { return *m_rows; }
    QScrollArea &scroller() const { return *m_scroller; }

private:
    QScrollArea *m_scroller;
    TileRows *m_rows;
};

} // namespace quorl
