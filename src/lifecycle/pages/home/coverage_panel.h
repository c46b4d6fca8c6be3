#pragma once

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QStackedLayout;

namespace quorl {

class CoverageBars;
class CoverageModel;
class CoverageStats;
class ThemedLabel;
class TreemapCanvas;
struct CoverageScan;

// Home's summary of the project's coverage: the bars and the totals of its
// latest scan beside a small treemap that opens the full map. It shows what
// the coverage model holds and never starts a scan itself.
class CoveragePanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr double tileSide = 249.6;
    static constexpr double padding = 24;
    enum class Tile { treemap, progress, grid };

    CoveragePanel(CoverageModel &coverage, std::optional<std::filesystem::path> project, std::function<void()> openMap,
                  QWidget *parent = nullptr);

    // A scan with files is drawn even while a new one runs.
    static Tile tile(const CoverageScan *scan, bool scanning);
    Tile shownTile() const { return m_tile; }
    QWidget &preview() const { return *m_preview; }
    ThemedLabel &issueLine() const { return *m_issue; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    CoverageModel &m_coverage;
    std::optional<std::filesystem::path> m_project;
    CoverageBars *m_bars;
    CoverageStats *m_stats;
    ThemedLabel *m_issue;
    QWidget *m_preview;
    QStackedLayout *m_tiles;
    TreemapCanvas *m_treemap;
    Tile m_tile = Tile::grid;
};

} // namespace quorl
