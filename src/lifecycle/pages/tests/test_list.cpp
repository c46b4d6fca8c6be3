#include "lifecycle/pages/tests/test_list.h"

#include "lifecycle/pages/releases/scroll_ground.h"
#include "lifecycle/pages/tests/test_list_cells.h"
#include "widgets/style/tab_order.h"
#include "widgets/style/view_lengths.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorl {

TestList::TestList(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("testList"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new TestListHead(this));
    m_scroll = new QScrollArea(this);
    passTabThrough(*m_scroll, QStringLiteral("Tests"));
    m_scroll->setObjectName(QStringLiteral("testListScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_canvas = new QWidget;
    m_canvas->setObjectName(QStringLiteral("testListCanvas"));
    m_canvas->setAutoFillBackground(false);
    m_scroll->setWidget(m_canvas);
    clearScrollGround(*m_scroll);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);
    m_canvas->installEventFilter(this);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { makeVisible(); });
    // A timer of its own, not a posted call: the loop delivers every posted
    // event, the paint of the turn before among them, before it turns again.
    m_heldTurn = new QTimer(this);
    m_heldTurn->setSingleShot(true);
    m_heldTurn->setInterval(0);
    connect(m_heldTurn, &QTimer::timeout, this, [this] { heldTurn(); });
    column->addWidget(m_scroll, 1);
    // A row shows its action while the keyboard's focus is on it.
    m_followingFocus = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        TestListRow *left = rowHolding(old);
        TestListRow *entered = rowHolding(now);
        if (left && left != entered)
            left->setFocusWithin(false);
        if (entered)
            entered->setFocusWithin(true);
    });
}

// The rows go after this destructor, and the focus may move as they do.
TestList::~TestList()
{
    disconnect(m_followingFocus);
}

TestListRow *TestList::rowHolding(QWidget *widget) const
{
    while (widget && widget->parentWidget() != m_canvas)
        widget = widget->parentWidget();
    return qobject_cast<TestListRow *>(widget);
}

void TestList::setLines(int count, RowKey key, MakeRow make)
{
    // The first rows of a list on screen wait for turns of their own.
    if (isVisible() && m_made.empty() && count > 0) {
        m_held = Held::made;
        m_heldTurn->start();
    }
    // Rows no line took at the last call stay hidden for one more: a folder
    // closed and opened again, or opened and closed, finds its rows.
    std::map<std::string, QWidget *> older = std::move(m_spare);
    m_spare.clear();
    for (auto &[line, made] : m_made)
        keepSpare(m_spare, made.first, made.second);
    for (auto &[rowKey, widget] : older)
        keepSpare(m_older, rowKey, widget);
    m_made.clear();
    m_count = count;
    m_key = std::move(key);
    m_make = std::move(make);
    m_canvas->setMinimumHeight(int(std::ceil(count * TestListRow::rowHeight)));
    makeVisible();
    for (auto &[rowKey, widget] : m_older)
        widget->deleteLater();
    m_older.clear();
    for (auto &[rowKey, widget] : m_spare)
        widget->hide();
    m_older = std::move(m_spare);
    m_spare.clear();
}

void TestList::keepSpare(std::map<std::string, QWidget *> &spares, const std::string &rowKey, QWidget *widget)
{
    // Two rows of one key cannot both wait for a line: the later goes.
    if (!spares.emplace(rowKey, widget).second) {
        widget->hide();
        widget->deleteLater();
    }
}

bool TestList::hasSpare(const std::string &rowKey) const
{
    return m_spare.contains(rowKey) || m_older.contains(rowKey);
}

QWidget *TestList::takeSpare(const std::string &rowKey)
{
    for (std::map<std::string, QWidget *> *spares : {&m_spare, &m_older}) {
        const auto spare = spares->find(rowKey);
        if (spare == spares->end())
            continue;
        QWidget *widget = spare->second;
        spares->erase(spare);
        return widget;
    }
    return nullptr;
}

QWidget *TestList::row(int line)
{
    // A row asked for shows, and so do those held with it.
    showHeld();
    return makeRow(line);
}

QWidget *TestList::makeRow(int line)
{
    if (line < 0 || line >= m_count || !m_make)
        return nullptr;
    if (const auto made = m_made.find(line); made != m_made.end())
        return made->second.second;
    const std::string key = m_key ? m_key(line) : std::string();
    QWidget *widget = m_key ? takeSpare(key) : nullptr;
    // Odd lines are striped, counted over the whole list.
    if (auto *row = qobject_cast<TestListRow *>(widget))
        row->setStriped(line % 2 == 1);
    if (!widget)
        widget = m_make(line, m_canvas);
    if (!widget)
        return nullptr;
    widget->setGeometry(0, int(std::lround(line * TestListRow::rowHeight)), m_canvas->width(), px(TestListRow::rowHeight));
    if (m_held == Held::none)
        widget->show();
    else if (m_held == Held::measured)
        widget->sizeHint();
    m_made.emplace(line, std::make_pair(key, widget));
    placeInTabOrder(line, *widget);
    return widget;
}

namespace {

// The first and the last of a row's controls in the Tab order, which holds
// them one after another; none when it has no control.
std::pair<QWidget *, QWidget *> rowControlsInChain(const QWidget &row)
{
    QWidget *first = nullptr;
    for (QWidget *widget : row.findChildren<QWidget *>())
        if (widget->focusPolicy() & Qt::TabFocus) {
            first = widget;
            break;
        }
    if (!first)
        return {nullptr, nullptr};
    // The chain holds every widget of the row, those that take no focus (the
    // row itself, its labels) among them: only its controls count.
    const auto control = [](const QWidget *widget) { return bool(widget->focusPolicy() & Qt::TabFocus); };
    QWidget *last = first;
    for (QWidget *at = first->previousInFocusChain(); at != last && row.isAncestorOf(at); at = at->previousInFocusChain())
        if (control(at))
            first = at;
    for (QWidget *at = last->nextInFocusChain(); at != first && row.isAncestorOf(at); at = at->nextInFocusChain())
        if (control(at))
            last = at;
    return {first, last};
}

} // namespace

int TestList::lineHolding(const QWidget *widget) const
{
    for (const auto &[line, made] : m_made)
        if (widget && (made.second == widget || made.second->isAncestorOf(widget)))
            return line;
    return -1;
}

void TestList::heldTurn()
{
    if (m_held != Held::made) {
        showHeld();
        return;
    }
    // Measured out of sight, the rows pay for the shaping of their texts
    // and the sizes of their layouts on this turn, and are only placed and
    // painted on the next.
    for (auto &[line, made] : m_made)
        made.second->sizeHint();
    m_held = Held::measured;
    m_heldTurn->start();
}

void TestList::showHeld()
{
    m_heldTurn->stop();
    if (std::exchange(m_held, Held::none) == Held::none)
        return;
    for (auto &[line, made] : m_made)
        made.second->show();
}

void TestList::focusLine(int line)
{
    // A hidden control takes no focus.
    QWidget *made = row(line);
    if (!made)
        return;
    m_scroll->ensureWidgetVisible(made, 0, 0);
    if (QWidget *first = rowControlsInChain(*made).first)
        first->setFocus(Qt::OtherFocusReason);
}

void TestList::placeInTabOrder(int line, QWidget &row)
{
    // Before the first control of the next row made, else after the last of
    // the row before it, else where the list's rows stand.
    const auto made = m_made.find(line);
    for (auto next = std::next(made); next != m_made.end(); ++next)
        if (QWidget *first = rowControlsInChain(*next->second.second).first) {
            placeInTabOrderBefore(*first, row);
            return;
        }
    QWidget *after = nullptr;
    for (auto previous = made; previous != m_made.begin() && !after;)
        if (QWidget *last = rowControlsInChain(*(--previous)->second.second).second)
            after = last->nextInFocusChain();
    if (!after) {
        after = m_canvas->nextInFocusChain();
        while (after && after != m_canvas && m_canvas->isAncestorOf(after))
            after = after->nextInFocusChain();
    }
    if (after && after != &row && !row.isAncestorOf(after))
        placeInTabOrderBefore(*after, row);
}

void TestList::makeVisible(bool around)
{
    if (m_count == 0)
        return;
    const int top = m_scroll->verticalScrollBar()->value();
    if (!isVisible()) {
        // Rows taken back by their keys cost nothing and outlive the next
        // call only on a line; none is made before the list shows.
        const int guess = std::max(m_scroll->viewport()->height(), this->height());
        const int guessFirst = std::max(0, int(top / TestListRow::rowHeight) - 2);
        const int guessLast = std::min(m_count - 1, int((top + guess) / TestListRow::rowHeight) + 2);
        for (int line = guessFirst; line <= guessLast && m_key; ++line)
            if (!m_made.contains(line) && hasSpare(m_key(line)))
                makeRow(line);
        return;
    }
    const int height = m_scroll->viewport()->height();
    const int shownFirst = std::clamp(int(top / TestListRow::rowHeight), 0, m_count - 1);
    const int shownLast = std::clamp(int((top + height - 1) / TestListRow::rowHeight), shownFirst, m_count - 1);
    for (int line = shownFirst; line <= shownLast; ++line)
        makeRow(line);
    // A couple of lines each way are made ahead of the scrolling, so a
    // step of a wheel shows rows already made.
    const int aroundFirst = std::max(0, shownFirst - 2);
    const int aroundLast = std::min(m_count - 1, shownLast + 2);
    bool unmade = false;
    for (int line = aroundFirst; line <= aroundLast; ++line) {
        if (line >= shownFirst && line <= shownLast)
            continue;
        if (around)
            makeRow(line);
        else
            unmade = unmade || !m_made.contains(line);
    }
    if (unmade)
        m_makeAround.request();
}

void TestList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    makeVisible();
}

bool TestList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_canvas)
            for (auto &[line, made] : m_made)
                made.second->resize(m_canvas->width(), made.second->height());
        makeVisible();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorl
