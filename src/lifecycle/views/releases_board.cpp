#include "lifecycle/views/releases_board.h"

#include "lifecycle/engine/releases/release_view_rules.h"
#include "lifecycle/models/lifecycle_clock.h"
#include "lifecycle/views/cards/card_frame.h"
#include "lifecycle/views/cards/release_cards.h"
#include "lifecycle/views/column_reach.h"
#include "lifecycle/views/lifecycle_board.h"
#include "widgets/style/focus_place.h"

#include <QApplication>
#include <QPointer>

#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace quorl {

namespace {

using Column = ReleasesSnapshot::Entry::Column;

struct ReleasesColumnSpec {
    const char *label;
    Column column;
    std::optional<QString> note;
};

} // namespace

bool ReleasesBoard::shows(const ReleasesSnapshot::Entry &entry, const Matches &matches)
{
    if (matches(entry.version))
        return true;
    return std::any_of(entry.lines.begin(), entry.lines.end(),
                       [&](const ReleasesSnapshot::Line &line) { return matches(line.title); });
}

QString ReleasesBoard::releasedNote(const ReleasesSnapshot &snapshot)
{
    if (snapshot.lastRelease)
        return QStringLiteral("Last release v") + QString::fromStdString(*snapshot.lastRelease)
               + QStringLiteral(", before Quorl released.");
    return QStringLiteral("Nothing released yet.");
}

ReleasesBoard::ReleasesBoard(const ReleasesSnapshot &snapshot, Matches matches,
                             std::function<void(const ReleasesSnapshot::Entry &)> open,
                             std::function<void(const QUuid &)> release, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("releasesBoard"));
    // Every card is wanted now, and made once its column's view comes
    // near it: each maker holds what its card shows.
    std::vector<Wanted> ready;
    for (const ReleasesSnapshot::ReadyEpic &epic : snapshot.ready) {
        if (!matches(epic.title))
            continue;
        const double seconds = std::chrono::duration<double>(snapshot.now - epic.readySince).count();
        ready.push_back({epic.id, [release, id = epic.id, title = QString::fromStdString(epic.title),
                                   since = QString::fromStdString(LifecycleClock::span(seconds, false))] {
                             return static_cast<QWidget *>(readyEpicCard(title, since, [release, id] {
                                 if (release)
                                     release(id);
                             }));
                         }});
    }
    const long long readyShown = static_cast<long long>(ready.size());
    std::vector<QWidget *> readyNote;
    if (readyShown == 0)
        readyNote.push_back(new ColumnNote(QStringLiteral("No ready epic is waiting for a release.")));
    m_columns.push_back(new BoardColumn(QStringLiteral("Ready epics"), readyShown, readyShown > 0, true, readyNote));
    m_wanted.push_back(std::move(ready));

    const ReleasesColumnSpec specs[] = {
        {"Planned", Column::planned, std::nullopt},
        {"Releasing", Column::releasing,
         QStringLiteral("Nothing is being released. One release is under way at a time.")},
        {"Released", Column::released, releasedNote(snapshot)},
    };
    for (const ReleasesColumnSpec &spec : specs) {
        std::vector<Wanted> wanted;
        for (ReleasesSnapshot::Entry &entry : snapshot.entriesIn(spec.column)) {
            if (!shows(entry, matches))
                continue;
            const QUuid id = entry.id;
            std::vector<std::string> names = ReleaseViewRules::names(snapshot, entry);
            wanted.push_back({id, [open, entry = std::move(entry), names = std::move(names)] {
                                  return static_cast<QWidget *>(releaseCard(entry, names, [open, entry] {
                                      if (open)
                                          open(entry);
                                  }));
                              }});
        }
        const long long shown = static_cast<long long>(wanted.size());
        std::vector<QWidget *> note;
        if (shown == 0 && spec.note)
            note.push_back(new ColumnNote(*spec.note));
        m_columns.push_back(new BoardColumn(QString::fromLatin1(spec.label), shown, false, false, note));
        m_wanted.push_back(std::move(wanted));
    }

    m_made.assign(m_columns.size(), 0);
    for (std::size_t at = 0; at < m_columns.size(); ++at) {
        makeUntil(at, firstCards);
        new ColumnReach(*m_columns[at], [this, at] { reach(at); });
        // A column left shorter than its view makes more once laid out.
        QMetaObject::invokeMethod(this, [this, at] { reach(at); }, Qt::QueuedConnection);
    }
    m_board = new LifecycleBoard(minColumnWidth, 4, m_columns, this);
    // The page's ground shows through the sideways scroller.
    m_board->scroller().viewport()->setAutoFillBackground(false);
    m_board->row().setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_board);
}

void ReleasesBoard::makeUntil(std::size_t column, std::size_t count)
{
    const std::vector<Wanted> &wanted = m_wanted[column];
    const std::size_t until = std::min(count, wanted.size());
    if (m_made[column] >= until)
        return;
    std::vector<QWidget *> items = m_columns[column]->shownItems();
    while (m_made[column] < until)
        items.push_back(makeCard(column));
    m_columns[column]->setItems(items);
}

QWidget *ReleasesBoard::makeCard(std::size_t column)
{
    const Wanted &wanted = m_wanted[column][m_made[column]++];
    QWidget *card = wanted.make();
    m_cardsByID.insert(wanted.id, card);
    m_idsByCard.insert(card, wanted.id);
    return card;
}

void ReleasesBoard::reach(std::size_t column)
{
    BoardColumn &shown = *m_columns[column];
    if (m_made[column] >= m_wanted[column].size() || !ColumnReach::near(shown))
        return;
    // Card by card until the made ones reach half a screen below the view,
    // all in this turn, as a column filled over several turns is laid out
    // and painted on each.
    ColumnReach::Filling filling(shown);
    std::vector<QWidget *> items = shown.shownItems();
    const std::size_t madeBefore = items.size();
    while (filling.wantsMore() && m_made[column] < m_wanted[column].size()) {
        QWidget *card = makeCard(column);
        filling.add(*card);
        items.push_back(card);
    }
    shown.setItems(items);
    // Already the stack's children, they are shown here and not a turn
    // later, so the column is painted whole in one go.
    for (std::size_t at = madeBefore; at < items.size(); ++at)
        items[at]->show();
}

std::optional<ReleasesBoard::Focus> ReleasesBoard::focus() const
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(focused))
        return std::nullopt;
    Focus at;
    at.reason = keptFocusReason(*focused);
    for (std::size_t column = 0; column < m_columns.size(); ++column)
        if (m_columns[column]->isAncestorOf(focused))
            at.column = int(column);
    for (const QWidget *widget = focused; widget && widget != this; widget = widget->parentWidget()) {
        const auto found = m_idsByCard.constFind(widget);
        if (found == m_idsByCard.cend())
            continue;
        at.card = *found;
        if (widget != focused)
            if (const std::optional<FocusPlace> place = focusedPlace(*widget))
                at.place = place->control;
        break;
    }
    return at;
}

void ReleasesBoard::takeFocus(const Focus &focus)
{
    // The card stood far down on the board this one replaces: it is made
    // here, with the cards above it.
    if (focus.card && !card(*focus.card) && focus.column >= 0 && std::size_t(focus.column) < m_wanted.size()) {
        const std::vector<Wanted> &wanted = m_wanted[std::size_t(focus.column)];
        const auto found = std::find_if(wanted.begin(), wanted.end(),
                                        [&focus](const Wanted &each) { return each.id == *focus.card; });
        if (found != wanted.end())
            makeUntil(std::size_t(focus.column), std::size_t(found - wanted.begin()) + 1);
    }
    if (QWidget *same = focus.card ? card(*focus.card) : nullptr) {
        if (focus.place)
            focusAtPlace(*same, {*focus.place, focus.reason});
        else
            same->setFocus(focus.reason);
        // The new board starts at its top: once laid out, the column shows
        // the card the keyboard is on, as the old one did.
        if (focus.column >= 0 && std::size_t(focus.column) < m_columns.size())
            QMetaObject::invokeMethod(
                this,
                [column = QPointer<BoardColumn>(m_columns[std::size_t(focus.column)]), card = QPointer<QWidget>(same)] {
                    if (column && card)
                        column->items().ensureWidgetVisible(card, 0, 0);
                },
                Qt::QueuedConnection);
        return;
    }
    if (focus.column >= 0 && std::size_t(focus.column) < m_columns.size()
        && m_columns[std::size_t(focus.column)]->takeFocus(
            [this](const QWidget *item) { return m_idsByCard.contains(item); }))
        return;
    if (!focusFirstControl(*this))
        m_board->scroller().setFocus(Qt::OtherFocusReason);
}

} // namespace quorl
