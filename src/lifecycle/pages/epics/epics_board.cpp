#include "lifecycle/pages/epics/epics_board.h"

#include "app/model/app_model.h"
#include "core/processes/freed_in_background.h"
#include "lifecycle/pages/releases/epic_release_pointer_view.h"
#include "lifecycle/views/cards/card_frame.h"
#include "lifecycle/views/cards/story_cards.h"
#include "lifecycle/views/column_reach.h"
#include "lifecycle/views/lifecycle_blocks.h"
#include "lifecycle/views/lifecycle_board.h"
#include "widgets/style/focus_place.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quorl {

// What a card does with the pointer: a click opens its epic; a queued card
// is also dragged away by its epic's id and takes an epic dropped on it.
class EpicsBoardCardEvents final : public QObject {
public:
    EpicsBoardCardEvents(QWidget &card, EpicEntry epic, bool queued, EpicsBoard::Actions actions)
        : QObject(&card), m_card(card), m_epic(std::move(epic)), m_queued(queued), m_actions(std::move(actions))
    {
        card.installEventFilter(this);
        card.setCursor(Qt::PointingHandCursor);
        card.setAcceptDrops(queued);
    }

    // A kept card opens its epic as the newest snapshot has it, and is
    // dragged only while it is queued.
    void setEpic(EpicEntry epic, bool queued)
    {
        m_epic = std::move(epic);
        if (queued == m_queued)
            return;
        m_queued = queued;
        m_pressedAt.reset();
        m_card.setAcceptDrops(queued);
    }

    // Opens the epic as a click on the card does.
    void open() const
    {
        if (m_actions.open)
            m_actions.open(m_epic);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                m_pressedAt = mouse->position().toPoint();
            break;
        }
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (m_queued && m_pressedAt && (mouse->buttons() & Qt::LeftButton)
                && (mouse->position().toPoint() - *m_pressedAt).manhattanLength()
                       >= QApplication::startDragDistance()) {
                m_pressedAt.reset();
                drag();
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const bool clicked = m_pressedAt && mouse->button() == Qt::LeftButton
                              && m_card.rect().contains(mouse->position().toPoint());
            m_pressedAt.reset();
            if (clicked && m_actions.open) {
                open();
                return true;
            }
            break;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (m_queued && drag->mimeData()->hasText())
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop:
            dropped(*static_cast<QDropEvent *>(event));
            return true;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void drag()
    {
        auto *mime = new QMimeData;
        mime->setText(m_epic.id.toString(QUuid::WithoutBraces));
        auto *drag = new QDrag(&m_card);
        drag->setMimeData(mime);
        drag->setPixmap(m_card.grab().scaledToWidth(std::max(1, m_card.width() / 2), Qt::SmoothTransformation));
        drag->exec(Qt::MoveAction);
    }

    void dropped(QDropEvent &event)
    {
        // Only the first dropped string counts: a text that is not an
        // epic's id is declined.
        const QString text = event.mimeData()->text().section(QLatin1Char('\n'), 0, 0).trimmed();
        const QUuid moved = QUuid::fromString(text);
        if (!m_queued || moved.isNull()) {
            event.ignore();
            return;
        }
        event.acceptProposedAction();
        if (m_actions.reorder)
            m_actions.reorder(moved, m_epic.id);
    }

    QWidget &m_card;
    EpicEntry m_epic;
    bool m_queued;
    EpicsBoard::Actions m_actions;
    std::optional<QPoint> m_pressedAt;
};

std::optional<std::string> EpicsBoard::planNote(const EpicEntry &epic)
{
    if (epic.buildStartedAt)
        return std::nullopt;
    if (!epic.planHash)
        return "no plan yet";
    if (epic.planOutOfDateAt)
        return "plan out of date";
    return std::nullopt;
}

// What a card was made from: it is kept while its epic shows the same.
struct EpicsBoard::Card {
    CardFrame *frame = nullptr;
    EpicsBoardCardEvents *events = nullptr;
    EpicCardValues values;
    std::optional<EpicReleasePointer> pointer;
    int column = 0;
};

struct EpicsBoard::Measured {
    std::size_t column = 0;
    std::vector<QWidget *> items;
    QHash<QUuid, Card> cards;
    std::vector<std::pair<QString, QWidget *>> headings;
};

EpicsBoard::EpicsBoard(AppModel &model, SceneRegistry *scenes, const WorkSnapshot &snapshot, Actions actions,
                       QWidget *parent)
    : EpicsBoard(model, scenes, std::make_shared<const WorkSnapshot>(snapshot), std::move(actions), parent)
{
}

EpicsBoard::EpicsBoard(AppModel &model, SceneRegistry *scenes, std::shared_ptr<const WorkSnapshot> snapshot,
                       Actions actions, QWidget *parent, Making making)
    : QWidget(parent), m_model(model), m_scenes(scenes), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("epicsBoard"));
    const std::array<QString, 4> labels{QStringLiteral("Proposals"), QStringLiteral("Queued"),
                                        QStringLiteral("In progress"), QStringLiteral("Retro")};
    std::vector<BoardColumn *> columns;
    for (std::size_t at = 0; at < labels.size(); ++at) {
        m_columns[at] = new BoardColumn(labels[at], 0, false, at == 0, {});
        columns.push_back(m_columns[at]);
        // Scrolled, a column makes at once the items that come near its
        // view; grown, on a turn of its own, as every column grows at once.
        new ColumnReach(*m_columns[at], [this, at] { reachFurther(at); }, [this, at] { reachSoon(at); });
    }
    m_board = new LifecycleBoard(minColumnWidth, 4, columns, this);
    // The page's ground shows through the sideways scroller.
    m_board->scroller().viewport()->setAutoFillBackground(false);
    m_board->row().setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_board);
    m_columnTurn = new QTimer(this);
    m_columnTurn->setSingleShot(true);
    m_columnTurn->setInterval(0);
    connect(m_columnTurn, &QTimer::timeout, this, &EpicsBoard::makeWaitingColumn);
    if (making != Making::atOnce)
        m_waiting.fill(true);
    m_outOfSight = making == Making::outOfSight;
    present(std::move(snapshot));
}

EpicsBoard::~EpicsBoard()
{
    // A board that goes, with its page or for a board made anew, often
    // holds the last share of its snapshot too.
    letGo(std::move(m_snapshot));
}

void EpicsBoard::letGo(std::shared_ptr<const WorkSnapshot> snapshot)
{
    // A snapshot of thousands of stories takes milliseconds to free, and
    // the board often holds the last share of the one it showed: it is
    // let go on a pool thread, with what the board wanted of it; nothing
    // of it comes back to the main thread, whose loop may have ended as
    // the windows are torn down.
    if (!snapshot)
        return;
    auto held = std::make_shared<std::pair<std::shared_ptr<const WorkSnapshot>, std::array<std::vector<Wanted>, 4>>>(
        std::move(snapshot), std::move(m_wanted));
    freeInBackground([held = std::move(held)]() mutable { held.reset(); });
}

EpicCardValues EpicsBoard::cardValues(const EpicEntry &epic) const
{
    std::vector<CardLine> lines;
    for (const QUuid &id : epic.stories)
        if (const StoryEntry *story = m_snapshot->story(id))
            lines.push_back(WorkSnapshot::storyLine(*story));
    return {epic.title, epic.chip, epic.segments, std::move(lines), epic.warnings, planNote(epic)};
}

CardFrame *EpicsBoard::card(const Wanted &wanted, int column, QHash<QUuid, Card> &made)
{
    const EpicEntry &epic = *wanted.epic;
    EpicCardValues values = cardValues(epic);
    const auto kept = m_cards.find(epic.id);
    if (kept != m_cards.end() && kept->values == values && kept->pointer == epic.releasePointer) {
        Card card = *kept;
        m_cards.erase(kept);
        card.events->setEpic(epic, wanted.queued);
        if (card.column != column)
            m_moving.emplace_back(card.frame, card.column);
        card.column = column;
        made.insert(epic.id, card);
        return card.frame;
    }
    QWidget *pointer = nullptr;
    if (epic.releasePointer)
        pointer = new EpicReleasePointerView(m_model, *epic.releasePointer, m_scenes);
    Card card;
    // Tab reaches the card and Return opens its epic as the newest
    // snapshot has it, as a click does.
    card.frame = epicCard(values, pointer, [this, id = epic.id] {
        if (const auto shown = m_cards.constFind(id); shown != m_cards.cend())
            shown->events->open();
    });
    card.frame->setObjectName(QStringLiteral("epicCard"));
    card.frame->setProperty("epicID", epic.id);
    card.events = new EpicsBoardCardEvents(*card.frame, epic, wanted.queued, m_actions);
    card.values = std::move(values);
    card.pointer = epic.releasePointer;
    card.column = column;
    made.insert(epic.id, card);
    return card.frame;
}

QWidget *EpicsBoard::item(const Wanted &wanted, int column, QHash<QUuid, Card> &made,
                          std::vector<std::pair<QString, QWidget *>> &headings)
{
    if (wanted.epic)
        return card(wanted, column, made);
    // Headings repeat ("Then" for each group after the first): one shown
    // heading is taken again per new heading with its text.
    QWidget *shown = nullptr;
    const auto unused = std::find_if(m_headings.begin(), m_headings.end(), [&wanted](const auto &old) {
        return old.second && old.first == wanted.heading;
    });
    if (unused != m_headings.end())
        shown = std::exchange(unused->second, nullptr);
    else
        shown = new BoardGroupHeading(wanted.heading);
    headings.emplace_back(wanted.heading, shown);
    return shown;
}

void EpicsBoard::present(const WorkSnapshot &snapshot)
{
    present(std::make_shared<const WorkSnapshot>(snapshot));
}

void EpicsBoard::present(std::shared_ptr<const WorkSnapshot> shown)
{
    std::shared_ptr<const WorkSnapshot> old = std::exchange(m_snapshot, std::move(shown));
    // The same snapshot shown again only drops a share.
    if (old != m_snapshot)
        letGo(std::move(old));
    const WorkSnapshot &snapshot = *m_snapshot;
    const auto matches = [this](const EpicEntry &epic) { return !m_actions.matches || m_actions.matches(epic); };
    // The focused card's epic, to give the focus back to its card.
    const QPointer<QWidget> focus = window()->focusWidget();
    const Qt::FocusReason focusReason = focus ? keptFocusReason(*focus) : Qt::OtherFocusReason;
    std::optional<QUuid> focused;
    std::size_t focusedColumn = 0;
    if (focus)
        for (auto at = m_cards.cbegin(); at != m_cards.cend(); ++at)
            if (at->frame == focus || at->frame->isAncestorOf(focus))
                focused = at.key();
    for (std::size_t at = 0; focused && at < m_columns.size(); ++at)
        if (m_columns[at] && m_columns[at]->isAncestorOf(focus))
            focusedColumn = at;
    m_moving.clear();

    std::array<std::vector<Wanted>, 4> wanted;
    std::array<long long, 4> counts{};
    const auto wantCard = [&](const EpicEntry *epic, bool queued, int at) {
        wanted[std::size_t(at)].push_back(Wanted{{}, epic, queued});
        ++counts[std::size_t(at)];
    };
    const auto plainColumn = [&](EpicColumn column, int at) {
        for (const EpicEntry *epic : snapshot.epicEntriesIn(column))
            if (matches(*epic))
                wantCard(epic, false, at);
    };
    plainColumn(EpicColumn::proposals, 0);
    // Headings come from the snapshot before the search: a group the
    // search empties goes with its heading, the others keep theirs.
    for (const EpicEntryGroup &group : snapshot.queuedEntryGroups()) {
        const auto first = std::find_if(group.epics.begin(), group.epics.end(),
                                        [&](const EpicEntry *epic) { return matches(*epic); });
        if (first == group.epics.end())
            continue;
        wanted[1].push_back(Wanted{QString::fromStdString(group.heading), nullptr, true});
        for (auto epic = first; epic != group.epics.end(); ++epic)
            if (matches(**epic))
                wantCard(*epic, true, 1);
    }
    plainColumn(EpicColumn::inProgress, 2);
    plainColumn(EpicColumn::retro, 3);

    // A board made column by column comes with its columns' headers and
    // counts, and makes their cards on the turns that follow, a column a
    // turn and then its reach below the view; a snapshot that comes
    // meanwhile leaves the columns not yet made to their turns.
    dropMeasured();
    for (std::size_t at = 0; at < m_waiting.size(); ++at)
        m_waiting[at] = m_waiting[at] && !wanted[at].empty() && m_items[at].empty();
    m_wanted = std::move(wanted);

    // Each column makes its first cards, with the headings among them, and
    // at least as far down as it did, so its scroll position stays.
    QHash<QUuid, Card> made;
    std::vector<std::pair<QString, QWidget *>> headings;
    std::array<std::vector<QWidget *>, 4> items;
    for (std::size_t at = 0; at < m_columns.size(); ++at) {
        if (m_waiting[at])
            continue;
        const std::size_t until = firstItems(at, m_items[at].size());
        for (std::size_t index = 0; index < until; ++index)
            items[at].push_back(item(m_wanted[at][index], int(at), made, headings));
    }

    // A focused widget that leaves its place would hand the focus on and
    // scroll the columns to the next card: the focus is put back below.
    if (focused) {
        const auto leaving = m_cards.constFind(*focused);
        const bool moving = std::any_of(m_moving.begin(), m_moving.end(), [&made, &focused](const auto &move) {
            return move.first == made.value(*focused).frame;
        });
        if (leaving != m_cards.cend() || moving)
            focus->clearFocus();
    }
    for (const auto &[frame, column] : m_moving)
        m_columns[std::size_t(column)]->release(*frame);
    m_moving.clear();
    // The cards and headings not taken again leave with their columns'
    // new items.
    m_items = std::move(items);
    m_cards = std::move(made);
    m_headings = std::move(headings);
    for (std::size_t at = 0; at < m_columns.size(); ++at) {
        m_columns[at]->setItems(m_items[at]);
        m_columns[at]->setCount(counts[at], false);
        // A column left shorter than its view makes more once laid out.
        m_reaching[at] = true;
    }
    if (focused && !window()->focusWidget()) {
        QWidget *back = nullptr;
        if (focus && isAncestorOf(focus))
            back = focus;
        else if (const auto found = m_cards.constFind(*focused); found != m_cards.cend())
            back = found->frame;
        if (back) {
            back->setFocus(focusReason);
            // A card made anew in a column scrolled far down comes in
            // unmeasured, and the column's view may move off it: once laid
            // out, the column shows the card the keyboard is on.
            const auto column = std::find_if(m_columns.begin(), m_columns.end(),
                                             [back](const BoardColumn *each) { return each->isAncestorOf(back); });
            if (column != m_columns.end())
                QMetaObject::invokeMethod(
                    this,
                    [shown = QPointer<BoardColumn>(*column), card = QPointer<QWidget>(back)] {
                        if (shown && card)
                            shown->items().ensureWidgetVisible(card, 0, 0);
                    },
                    Qt::QueuedConnection);
        }
        // The epic has left the board (or the search): its column's first
        // card, or the column, or the board keeps the keyboard rather
        // than nothing.
        else {
            focusColumn(focusedColumn);
        }
    }
    // A timer of its own, not a posted call: the loop delivers every
    // posted event, those posted meanwhile too, before it turns again.
    m_columnTurn->start();
}

void EpicsBoard::reachSoon(std::size_t column)
{
    m_reaching[column] = true;
    m_columnTurn->start();
}

void EpicsBoard::focusColumn(std::size_t at)
{
    const auto isCard = [this](const QWidget *item) {
        return std::any_of(m_cards.cbegin(), m_cards.cend(), [item](const Card &card) { return card.frame == item; });
    };
    if (BoardColumn *column = m_columns[at]; column && column->takeFocus(isCard))
        return;
    if (!focusFirstControl(*this))
        setFocus(Qt::OtherFocusReason);
}

std::size_t EpicsBoard::firstItems(std::size_t column, std::size_t shown) const
{
    const std::vector<Wanted> &wanted = m_wanted[column];
    std::size_t cards = 0;
    std::size_t count = 0;
    for (const Wanted &each : wanted) {
        if (count >= shown && cards >= firstCards)
            break;
        cards += each.epic ? 1 : 0;
        ++count;
    }
    return count;
}

void EpicsBoard::makeWaitingColumn()
{
    // A column's reach below its view comes before the next waiting
    // column, so the column made last is filled first.
    // One that has nothing to make takes no turn.
    for (std::size_t column = 0; column < m_reaching.size(); ++column)
        if (std::exchange(m_reaching[column], false) && reachFurther(column)) {
            m_columnTurn->start();
            return;
        }
    if (m_measured && measuredWhole()) {
        showMeasured();
        m_columnTurn->start();
        return;
    }
    const auto waiting = std::find(m_waiting.begin(), m_waiting.end(), true);
    if (!m_measured && waiting == m_waiting.end())
        return;
    const std::size_t column = m_measured ? m_measured->column : std::size_t(waiting - m_waiting.begin());
    // Off screen no turn draws the cards, but each still holds whatever
    // the person is doing meanwhile: it makes only a few.
    measureColumn(column, m_outOfSight ? itemsATurn : m_wanted[column].size());
    m_columnTurn->start();
}

void EpicsBoard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown, a board made off screen shows whole what is in sight, as a
    // column scrolled makes at once what comes near: what is still to come
    // of its columns' first cards is made on this turn, and their reach
    // below the view follows on the turns after, now that it has a size.
    if (!std::exchange(m_outOfSight, false))
        return;
    makeEveryWaitingColumn();
    m_reaching.fill(true);
    m_columnTurn->start();
}

void EpicsBoard::makeEveryWaitingColumn()
{
    if (m_measured) {
        measureColumn(m_measured->column, m_wanted[m_measured->column].size());
        showMeasured();
    }
    for (std::size_t column = 0; column < m_waiting.size(); ++column)
        if (m_waiting[column]) {
            measureColumn(column, m_wanted[column].size());
            showMeasured();
        }
}

bool EpicsBoard::measuredWhole() const
{
    return m_measured->items.size() >= firstItems(m_measured->column, 0);
}

void EpicsBoard::measureColumn(std::size_t column, std::size_t most)
{
    // Made and measured out of sight, the items change nothing on screen,
    // so no paint of the window joins this turn; shown on the next one,
    // they are only placed and painted. Either half alone stays within a
    // frame, where a turn that did both would not.
    QWidget &stack = *m_columns[column]->items().widget();
    const QMargins margins = stack.layout()->contentsMargins();
    const int width = stack.width() - margins.left() - margins.right();
    std::vector<std::pair<QString, QWidget *>> shownHeadings = std::exchange(m_headings, {});
    if (!m_measured) {
        m_measured = std::make_unique<Measured>();
        m_measured->column = column;
    }
    Measured &measured = *m_measured;
    const std::size_t until = std::min(firstItems(column, 0), measured.items.size() + most);
    for (std::size_t index = measured.items.size(); index < until; ++index) {
        QWidget *made = item(m_wanted[column][index], int(column), measured.cards, measured.headings);
        made->setParent(&stack);
        made->ensurePolished();
        if (made->hasHeightForWidth())
            made->heightForWidth(width);
        else
            made->sizeHint();
        measured.items.push_back(made);
    }
    m_headings = std::move(shownHeadings);
}

void EpicsBoard::showMeasured()
{
    const std::unique_ptr<Measured> measured = std::move(m_measured);
    m_waiting[measured->column] = false;
    m_items[measured->column] = std::move(measured->items);
    m_cards.insert(measured->cards);
    m_headings.insert(m_headings.end(), measured->headings.begin(), measured->headings.end());
    m_columns[measured->column]->setItems(m_items[measured->column]);
    // Already the stack's children, they are shown here and not a turn
    // later, so the column is painted whole in one go.
    for (QWidget *made : m_items[measured->column])
        made->show();
    m_reaching[measured->column] = true;
}

void EpicsBoard::dropMeasured()
{
    // A new snapshot may show the column otherwise: its turn comes again.
    if (const std::unique_ptr<Measured> measured = std::move(m_measured))
        for (QWidget *made : measured->items)
            delete made;
}

bool EpicsBoard::reachFurther(std::size_t column)
{
    // Off screen a column's view has no size of its own yet: its reach
    // waits until the board is shown.
    BoardColumn &shown = *m_columns[column];
    if (m_outOfSight || m_waiting[column] || m_items[column].size() >= m_wanted[column].size()
        || !ColumnReach::near(shown))
        return false;
    // Item by item until the made ones reach half a screen below the view,
    // at most a few a turn, so that no turn makes and draws a screen of
    // cards. Only new items are made: every shown one stays in place, and
    // no shown heading is taken again.
    ColumnReach::Filling filling(shown);
    std::vector<std::pair<QString, QWidget *>> headings = std::exchange(m_headings, {});
    QHash<QUuid, Card> made;
    std::vector<QWidget *> &items = m_items[column];
    const std::size_t madeBefore = items.size();
    while (filling.wantsMore() && items.size() < m_wanted[column].size() && items.size() - madeBefore < itemsATurn) {
        QWidget *next = item(m_wanted[column][items.size()], int(column), made, headings);
        filling.add(*next);
        items.push_back(next);
    }
    m_cards.insert(made);
    m_headings = std::move(headings);
    shown.setItems(items);
    // Already the stack's children, they are shown here and not a turn
    // later, so the column is painted whole in one go.
    for (std::size_t at = madeBefore; at < items.size(); ++at)
        items[at]->show();
    // The rest of the reach comes on a later turn.
    if (filling.wantsMore() && items.size() < m_wanted[column].size())
        reachSoon(column);
    return true;
}

} // namespace quorl
