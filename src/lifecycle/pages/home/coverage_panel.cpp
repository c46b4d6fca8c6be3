#include "lifecycle/pages/home/coverage_panel.h"

#include "conversations/views/transcript/after_change.h"
#include "governance/coverage/coverage_model.h"
#include "governance/coverage/coverage_scan.h"
#include "governance/coverage/treemap.h"
#include "governance/views/coverage_bars.h"
#include "governance/views/coverage_stats.h"
#include "governance/views/treemap_canvas.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quorl {

namespace {

constexpr double coveragePanelTileRadius = 10;

QPainterPath coveragePanelTileShape()
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, CoveragePanel::tileSide, CoveragePanel::tileSide), coveragePanelTileRadius,
                         coveragePanelTileRadius);
    return shape;
}

// The preview tile: a muted rounded square that opens the full map when
// pressed, whatever it holds.
class CoveragePanelTile final : public QWidget {
public:
    CoveragePanelTile(std::function<void()> open) : m_open(std::move(open))
    {
        // A button to a screen reader, pressed with Return, Enter or Space.
        announceAsButton(*this, QStringLiteral("Open the full map"), [this] {
            if (m_open)
                m_open();
        });
        setFixedSize(qRound(CoveragePanel::tileSide), qRound(CoveragePanel::tileSide));
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Open the full map"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(coveragePanelTileShape(), LifecycleStyle::muted.in(palette()));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_open)
            m_open();
    }
private:
    std::function<void()> m_open;
};

} // namespace

CoveragePanel::CoveragePanel(CoverageModel &coverage, std::optional<std::filesystem::path> project,
                             std::function<void()> openMap, QWidget *parent)
    : QWidget(parent), m_coverage(coverage), m_project(std::move(project))
{
    setObjectName(QStringLiteral("coveragePanel"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(int(padding), int(padding), int(padding), int(padding));
    row->setSpacing(24);
    auto *figures = new QVBoxLayout;
    figures->setSpacing(qRound(19.2));
    m_bars = new CoverageBars;
    m_stats = new CoverageStats(true);
    m_issue = new ThemedLabel(QString(), LifecycleStyle::destructive, QuorlTheme::font(14.4));
    m_issue->setObjectName(QStringLiteral("coverageIssue"));
    m_issue->setWordWrap(true);
    // At most two lines.
    m_issue->setMaximumHeight(QFontMetrics(m_issue->font()).lineSpacing() * 2);
    figures->addWidget(m_bars);
    figures->addWidget(m_stats);
    figures->addWidget(m_issue);
    figures->addStretch(1);
    row->addLayout(figures, 1);

    m_preview = new CoveragePanelTile(std::move(openMap));
    m_preview->setObjectName(QStringLiteral("coveragePreview"));
    m_tiles = new QStackedLayout(m_preview);
    m_treemap = new TreemapCanvas;
    m_treemap->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Clipped to the tile's rounded square.
    m_treemap->setMask(QRegion(coveragePanelTileShape().toFillPolygon().toPolygon()));
    auto *progress = new QWidget;
    progress->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *progressLayout = new QVBoxLayout(progress);
    auto *bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(64);
    progressLayout->addWidget(bar, 0, Qt::AlignCenter);
    auto *grid = new SymbolView(QStringLiteral("square.grid.3x3"), 22, LifecycleStyle::mutedForeground);
    grid->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *faded = new QGraphicsOpacityEffect(grid);
    faded->setOpacity(0.5);
    grid->setGraphicsEffect(faded);
    m_tiles->addWidget(m_treemap);
    m_tiles->addWidget(progress);
    m_tiles->addWidget(grid);
    row->addWidget(m_preview, 0, Qt::AlignTop);

    refreshAfterChanges(coverage, *this, [this] { refresh(); });
    refresh();
}

CoveragePanel::Tile CoveragePanel::tile(const CoverageScan *scan, bool scanning)
{
    if (scan && !scan->files.empty())
        return Tile::treemap;
    return scanning ? Tile::progress : Tile::grid;
}

void CoveragePanel::refresh()
{
    const std::shared_ptr<const CoverageScan> scan = m_project ? m_coverage.scan(m_project) : nullptr;
    const bool scanning = m_project && m_coverage.isScanning(m_project);
    m_bars->setScan(scan);
    m_stats->setScan(scan);
    const std::optional<std::string> &issue = m_coverage.issue();
    m_issue->setText(issue ? QString::fromStdString(*issue) : QString());
    m_issue->setVisible(issue.has_value());
    m_tile = tile(scan.get(), scanning);
    if (m_tile == Tile::treemap) {
        const TreemapNode tree = Treemap::tree(scan->files, std::string());
        m_treemap->draw(Treemap::cells(tree, QRectF(0, 0, tileSide, tileSide), 1, 4), std::nullopt, std::nullopt);
    }
    m_tiles->setCurrentIndex(static_cast<int>(m_tile));
}

void CoveragePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(LifecycleStyle::border.in(palette()), 1));
    painter.setBrush(LifecycleStyle::card.in(palette()));
    painter.drawRoundedRect(frame, 12, 12);
}

} // namespace quorl
