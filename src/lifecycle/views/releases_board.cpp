#include "lifecycle/views/releases_board.h"

#include "lifecycle/engine/releases/release_view_rules.h"
#include "lifecycle/models/lifecycle_clock.h"
#include "lifecycle/views/cards/card_frame.h"
#include "lifecycle/views/cards/release_cards.h"
#include "lifecycle/views/lifecycle_board.h"
#include "widgets/style/focus_place.h"

#include <QApplication>

#include <QScrollArea>
#include <QVBoxLayout>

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
    std::vector<BoardColumn *> columns;

    std::vector<QWidget *> readyItems;
    long long readyShown = 0;
    for (const ReleasesSnapshot::ReadyEpic &epic : snapshot.ready) {
        if (!matches(epic.title))
            continue;
        ++readyShown;
        const double seconds = std::chrono::duration<double>(snapshot.now - epic.readySince).count();
        QWidget *card = readyEpicCard(QString::fromStdString(epic.title),
                                      QString::fromStdString(LifecycleClock::span(seconds, false)),
                                      [release, id = epic.id] {
                                          if (release)
                                              release(id);
                                      });
        m_cardsByID.insert(epic.id, card);
        m_idsByCard.insert(card, epic.id);
        readyItems.push_back(card);
    }
    if (readyShown == 0)
        readyItems.insert(readyItems.begin(), new ColumnNote(QStringLiteral("No ready epic is waiting for a release.")));
    columns.push_back(new BoardColumn(QStringLiteral("Ready epics"), readyShown, readyShown > 0, true, readyItems));

    const ReleasesColumnSpec specs[] = {
        {"Planned", Column::planned, std::nullopt},
        {"Releasing", Column::releasing,
         QStringLiteral("Nothing is being released. One release is under way at a time.")},
        {"Released", Column::released, releasedNote(snapshot)},
    };
    for (const ReleasesColumnSpec &spec : specs) {
        std::vector<QWidget *> items;
        for (const ReleasesSnapshot::Entry &entry : snapshot.entriesIn(spec.column)) {
            if (!shows(entry, matches))
                continue;
            QWidget *card = releaseCard(entry, ReleaseViewRules::names(snapshot, entry), [open, entry] {
                if (open)
                    open(entry);
            });
            m_cardsByID.insert(entry.id, card);
            m_idsByCard.insert(card, entry.id);
            items.push_back(card);
        }
        const long long shown = static_cast<long long>(items.size());
        if (shown == 0 && spec.note)
            items.insert(items.begin(), new ColumnNote(*spec.note));
        columns.push_back(new BoardColumn(QString::fromLatin1(spec.label), shown, false, false, items));
    }

    m_columns = columns;
    m_board = new LifecycleBoard(minColumnWidth, 4, columns, this);
    // The page's ground shows through the sideways scroller.
    m_board->scroller().viewport()->setAutoFillBackground(false);
    m_board->row().setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_board);
}

std::optional<ReleasesBoard::Focus> ReleasesBoard::focus() const
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(focused))
        return std::nullopt;
    Focus at;
    for (std::size_t column = 0; column < m_columns.size(); ++column)
        if (m_columns[column]->isAncestorOf(focused))
            at.column = int(column);
    for (const QWidget *widget = focused; widget && widget != this; widget = widget->parentWidget()) {
        const auto found = m_idsByCard.constFind(widget);
        if (found == m_idsByCard.cend())
            continue;
        at.card = *found;
        if (widget != focused)
            at.place = focusedPlace(*widget);
        break;
    }
    return at;
}

void ReleasesBoard::takeFocus(const Focus &focus)
{
    if (QWidget *same = focus.card ? card(*focus.card) : nullptr) {
        if (focus.place)
            focusAtPlace(*same, *focus.place);
        else
            same->setFocus(Qt::OtherFocusReason);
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
