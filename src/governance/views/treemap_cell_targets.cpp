#include "governance/views/treemap_cell_targets.h"

#include "governance/views/treemap_hover_card.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/assistive_roles.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

#include <numeric>

namespace quorl {

namespace {

// The widget that stands on one cell. It paints nothing and, while it has
// no focus, takes no updates, so a paint of the map never reaches it; what
// it shows while focused is the focus ring, a child of whatever has the
// focus.
class TreemapCellStandIn final : public QWidget {
public:
    TreemapCellStandIn(QWidget &map, std::function<void(Qt::FocusReason)> entered, std::function<bool(bool)> step)
        : QWidget(&map), m_entered(std::move(entered)), m_step(std::move(step))
    {
        setObjectName(QStringLiteral("treemapCell"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setUpdatesEnabled(false);
    }

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        setUpdatesEnabled(true);
        m_entered(event->reason());
        QWidget::focusInEvent(event);
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        setUpdatesEnabled(false);
        QWidget::focusOutEvent(event);
    }

    bool focusNextPrevChild(bool next) override { return m_step(next) || QWidget::focusNextPrevChild(next); }

    // Ctrl+Tab leaves the map from any cell, as the desktop's editors let
    // the focus out of their text: walking out of a hundred thousand cells
    // one at a time is no way out. Taken before any shortcut of the window.
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return QWidget::event(event);
        auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (!tab || !(key->modifiers() & Qt::ControlModifier))
            return QWidget::event(event);
        key->accept();
        if (event->type() == QEvent::KeyPress)
            leave(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        return true;
    }

private:
    // To the next control past the map, or the one before it.
    void leave(bool forward)
    {
        for (QWidget *next = forward ? nextInFocusChain() : previousInFocusChain(); next && next != this;
             next = forward ? next->nextInFocusChain() : next->previousInFocusChain()) {
            if (next->window() != window() || !next->isVisible() || !next->isEnabled()
                || !(next->focusPolicy() & Qt::TabFocus) || parentWidget()->isAncestorOf(next))
                continue;
            // One that hands its focus back to the map, as a proxy, is passed.
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            if (!hasFocus())
                return;
        }
    }

    std::function<void(Qt::FocusReason)> m_entered;
    std::function<bool(bool)> m_step;
};

} // namespace

TreemapCellTargets::TreemapCellTargets(QWidget &map, Act act)
    : m_standIn(new TreemapCellStandIn(
          map,
          [this](Qt::FocusReason reason) {
              // Coming in with Tab starts at the first cell, with Shift+Tab
              // at the last; any other way in keeps the cell it was on.
              if (!m_cells || m_cells->empty())
                  return;
              if (reason == Qt::TabFocusReason)
                  standOn(0);
              else if (reason == Qt::BacktabFocusReason)
                  standOn(m_cells->size() - 1);
          },
          [this](bool forward) { return step(forward); })),
      m_act(std::move(act))
{
    announceAsRow(*m_standIn, QString(), [this] {
        if (!m_cells || m_current >= m_cells->size() || !m_act)
            return;
        // Acting lays the map out again, which replaces the cells.
        const TreemapCell cell = (*m_cells)[m_current];
        m_act(cell);
    });
    m_standIn->hide();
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

std::optional<std::size_t> TreemapCellTargets::current() const
{
    if (!m_cells || m_cells->empty())
        return std::nullopt;
    return m_current;
}

bool TreemapCellTargets::focusFile(const std::string &path)
{
    if (!m_cells || m_cells->empty() || m_standIn->isHidden())
        return false;
    for (std::size_t index = 0; index < m_cells->size(); ++index) {
        const TreemapCell &cell = (*m_cells)[index];
        if (cell.path == path || (cell.isDirectory && path.starts_with(cell.path + "/"))) {
            standOn(index);
            break;
        }
    }
    // Any way in but Tab's keeps the cell just stood on.
    m_standIn->setFocus(Qt::OtherFocusReason);
    return m_standIn->hasFocus();
}

void TreemapCellTargets::place(std::shared_ptr<const std::vector<TreemapCell>> cells)
{
    m_cells = std::move(cells);
    m_lines = std::accumulate(m_cells->begin(), m_cells->end(), std::int64_t(0),
                              [](std::int64_t sum, const TreemapCell &cell) { return sum + cell.lines; });
    if (m_cells->empty()) {
        // No Tab stop in an empty map; a focus on it moves on.
        m_standIn->hide();
        m_current = 0;
        return;
    }
    standOn(std::min(m_current, m_cells->size() - 1));
    m_standIn->show();
}

void TreemapCellTargets::standOn(std::size_t cell)
{
    m_current = cell;
    const TreemapCell &stood = (*m_cells)[cell];
    m_standIn->setGeometry(stood.rect.toAlignedRect());
    setAssistiveName(*m_standIn, name(stood, m_lines));
    // A new name alone reads as the same item renamed; the focus event has
    // the new cell read as the item the person moved to.
    if (m_standIn->hasFocus()) {
        QAccessibleEvent focused(m_standIn, QAccessible::Focus);
        QAccessible::updateAccessibility(&focused);
    }
}

bool TreemapCellTargets::step(bool forward)
{
    if (!m_cells || m_cells->empty())
        return false;
    if (forward ? m_current + 1 >= m_cells->size() : m_current == 0)
        return false;
    standOn(forward ? m_current + 1 : m_current - 1);
    return true;
}

} // namespace quorl
