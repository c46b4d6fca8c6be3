#include "governance/views/treemap_cell_targets.h"

#include "governance/views/treemap_hover_card.h"
#include "widgets/style/assistive_roles.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <numeric>

namespace quorl {

namespace {

// The items' layer, closed while none of them has the focus: it covers
// nothing at the map's corner, says it paints nothing and takes no updates,
// so no paint of the map looks at its items, not even to work out what
// they cover after they moved. Open, it lies over the whole map and lets
// the focused item, and it alone, paint: what that item shows is the focus
// ring, a child of whatever has the focus.
class TreemapFocusedPaints final : public QObject {
public:
    explicit TreemapFocusedPaints(QWidget &layer) : QObject(&layer), m_layer(layer) { close(); }

    // The map's size changed.
    void fit()
    {
        if (m_open)
            m_layer.setGeometry(m_layer.parentWidget()->rect());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
            return false;
        auto *item = static_cast<QWidget *>(watched);
        const bool focused = event->type() == QEvent::FocusIn;
        // The layer first when it opens, the item first when it closes: a
        // widget paints only while its parent does. From one item to the
        // next the layer stays open, as opening it paints the whole map.
        if (focused)
            open();
        item->setUpdatesEnabled(focused);
        const QWidget *next = QApplication::focusWidget();
        if (!focused && !(next && next->parentWidget() == &m_layer))
            close();
        return false;
    }

private:
    void open()
    {
        if (m_open)
            return;
        m_open = true;
        m_layer.setAttribute(Qt::WA_OpaquePaintEvent, false);
        m_layer.setGeometry(m_layer.parentWidget()->rect());
        m_layer.setUpdatesEnabled(true);
    }

    void close()
    {
        m_open = false;
        m_layer.setUpdatesEnabled(false);
        m_layer.setGeometry(0, 0, 0, 0);
        m_layer.setAttribute(Qt::WA_OpaquePaintEvent, true);
    }

    QWidget &m_layer;
    bool m_open = true;
};

} // namespace

TreemapCellTargets::TreemapCellTargets(QWidget &map, Act act)
    : m_layer(new QWidget(&map)), m_act(std::move(act)), m_placeMore(map, [this] {
          if (placeSome())
              m_placeMore.request();
      })
{
    // The items paint nothing, yet each paint of the map visited every one
    // of them, and after any of them moved went over them all again for
    // what they cover: for twenty thousand cells that took longer than a
    // frame. Their layer keeps them out of every paint but the focused
    // one's.
    m_layer->setObjectName(QStringLiteral("treemapCells"));
    m_layer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_layer->setAttribute(Qt::WA_NoSystemBackground);
    auto *focusedPaints = new TreemapFocusedPaints(*m_layer);
    m_focusedPaints = focusedPaints;
    m_fit = [focusedPaints] { focusedPaints->fit(); };
    m_layer->show();
}

void TreemapCellTargets::fit()
{
    m_fit();
}

TreemapCellTargets::~TreemapCellTargets() = default;

QString TreemapCellTargets::name(const TreemapCell &cell, std::int64_t lines)
{
    const double share = lines > 0 ? 100.0 * double(cell.lines) / double(lines) : 0;
    // A share below one in a hundred still reads as more than none.
    const int decimals = share > 0 && share < 1 ? 1 : 0;
    return TreemapHoverCard::path(cell) + QStringLiteral(", ") + QString::number(share, 'f', decimals)
           + QStringLiteral("% of the lines, ") + TreemapHoverCard::counts(cell);
}

void TreemapCellTargets::place(std::shared_ptr<const std::vector<TreemapCell>> cells)
{
    m_cells = std::move(cells);
    m_lines = std::accumulate(m_cells->begin(), m_cells->end(), std::int64_t(0),
                              [](std::int64_t sum, const TreemapCell &cell) { return sum + cell.lines; });
    m_placed = 0;
    if (placeSome())
        m_placeMore.request();
}

bool TreemapCellTargets::placeSome()
{
    std::size_t budget = itemsPerTurn;
    for (; m_placed < m_cells->size() && budget > 0; ++m_placed, --budget) {
        if (m_placed == m_items.size()) {
            auto *item = new QWidget(m_layer);
            announceAsRow(*item, QString(), [this, index = m_items.size()] {
                if (index >= m_cells->size() || !m_act)
                    return;
                // Acting lays the map out again, which replaces the cells.
                const TreemapCell cell = (*m_cells)[index];
                m_act(cell);
            });
            item->setObjectName(QStringLiteral("treemapCell"));
            item->setAttribute(Qt::WA_TransparentForMouseEvents);
            item->setAttribute(Qt::WA_NoSystemBackground);
            // Off for the item itself, so the layer opening up for the
            // focused one leaves the others closed.
            item->setUpdatesEnabled(false);
            item->installEventFilter(m_focusedPaints);
            m_items.push_back(item);
        }
        QWidget *item = m_items[m_placed];
        item->setGeometry((*m_cells)[m_placed].rect.toAlignedRect());
        item->setAccessibleName(name((*m_cells)[m_placed], m_lines));
        item->show();
    }
    // The items of cells gone follow; an item may go while its own key
    // press acts on it.
    while (m_items.size() > m_cells->size() && budget > 0) {
        m_items.back()->hide();
        m_items.back()->deleteLater();
        m_items.pop_back();
        --budget;
    }
    return m_items.size() > m_cells->size() || m_placed < m_cells->size();
}

} // namespace quorl
