#include "lifecycle/pages/epics/epics_board.h"

#include "lifecycle/pages/releases/epic_release_pointer_view.h"
#include "lifecycle/views/card_frame.h"
#include "lifecycle/views/lifecycle_blocks.h"
#include "lifecycle/views/lifecycle_board.h"
#include "lifecycle/views/story_cards.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quorl {

namespace {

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
                m_actions.open(m_epic);
                return true;
            }
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && m_actions.open) {
                m_actions.open(m_epic);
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

} // namespace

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

EpicsBoard::EpicsBoard(AppModel &model, SceneRegistry *scenes, const WorkSnapshot &snapshot, Actions actions,
                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("epicsBoard"));
    const auto matches = [&actions](const EpicEntry &epic) { return !actions.matches || actions.matches(epic); };
    const auto card = [&](const EpicEntry &epic, bool queued) -> QWidget * {
        QWidget *pointer = nullptr;
        if (epic.releasePointer)
            pointer = new EpicReleasePointerView(model, *epic.releasePointer, scenes);
        CardFrame *frame = epicCard({epic.title, epic.chip, epic.segments, snapshot.storyLines(epic), epic.warnings,
                                     planNote(epic)},
                                    pointer);
        frame->setObjectName(QStringLiteral("epicCard"));
        frame->setProperty("epicID", epic.id);
        frame->setFocusPolicy(Qt::StrongFocus);
        frame->setAccessibleName(QString::fromStdString(epic.title));
        new EpicsBoardCardEvents(*frame, epic, queued, actions);
        return frame;
    };
    const auto plainColumn = [&](EpicColumn column, const QString &label, bool first) {
        std::vector<QWidget *> items;
        for (const EpicEntry &epic : snapshot.epicsIn(column))
            if (matches(epic))
                items.push_back(card(epic, false));
        return new BoardColumn(label, static_cast<long long>(items.size()), false, first, items);
    };

    std::vector<BoardColumn *> columns;
    columns.push_back(plainColumn(EpicColumn::proposals, QStringLiteral("Proposals"), true));

    // Headings come from the snapshot before the search: a group the
    // search empties goes with its heading, the others keep theirs.
    std::vector<QWidget *> queuedItems;
    long long queuedShown = 0;
    for (const EpicGroup &group : snapshot.queuedGroups()) {
        std::vector<QWidget *> cards;
        for (const EpicEntry &epic : group.epics)
            if (matches(epic))
                cards.push_back(card(epic, true));
        if (cards.empty())
            continue;
        queuedShown += static_cast<long long>(cards.size());
        queuedItems.push_back(new BoardGroupHeading(QString::fromStdString(group.heading)));
        queuedItems.insert(queuedItems.end(), cards.begin(), cards.end());
    }
    columns.push_back(new BoardColumn(QStringLiteral("Queued"), queuedShown, false, false, queuedItems));

    columns.push_back(plainColumn(EpicColumn::inProgress, QStringLiteral("In progress"), false));
    columns.push_back(plainColumn(EpicColumn::retro, QStringLiteral("Retro"), false));

    m_board = new LifecycleBoard(minColumnWidth, 4, columns, this);
    // The page's ground shows through the sideways scroller.
    m_board->scroller().viewport()->setAutoFillBackground(false);
    m_board->row().setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_board);
}

} // namespace quorl
