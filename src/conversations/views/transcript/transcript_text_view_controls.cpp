#include "conversations/transcript/transcript_control_layout.h"
#include "conversations/transcript/transcript_marks.h"
#include "conversations/views/transcript/transcript_action_button.h"
#include "conversations/views/transcript/transcript_clipboard.h"
#include "conversations/views/transcript/transcript_text_view.h"
#include "core/quorl_error.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

namespace quorl {
namespace {

const struct {
    bool formatted;
    const char *symbol;
    const char *label;
    double offset;
} messageButtons[] = {
    {false, "doc.on.doc", "Copy as Markdown", 0},
    {true, "text.badge.checkmark", "Copy as formatted text", TranscriptControlLayout::formattedOffset},
};

} // namespace

TranscriptActionButton *TranscriptTextView::control(const std::string &key, const SharedTranscriptEntry &entry,
                                                    const QString &title, const QString &symbol,
                                                    const QString &label, const QRectF &frame, bool alwaysVisible,
                                                    Handler handler, std::vector<std::string> &live)
{
    live.push_back(key);
    TranscriptActionButton *&button = m_buttons[key];
    if (!button) {
        button = new TranscriptActionButton(title, symbol, label, viewport());
        QPointer<TranscriptTextView> self(this);
        button->focusChanged = [self] {
            if (self)
                self->updateButtonVisibility();
        };
        button->show();
    }
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect placed = frame.toRect().translated(-scroll);
    if (button->geometry() != placed)
        button->setGeometry(placed);
    // A control of an entry partly scrolled away can stand outside the
    // view; Tab passes over it until scrolling brings it in, as it passes
    // over the entries further away, which have no controls made.
    button->setFocusPolicy(viewport()->rect().intersects(placed) ? Qt::TabFocus : Qt::NoFocus);
    button->entry = entry;
    button->alwaysVisible = alwaysVisible;
    button->handler = std::move(handler);
    return button;
}

void TranscriptTextView::refreshControls()
{
    if (controlsHeld)
        return;
    std::vector<std::string> live;
    const QRectF visible = visibleRect();
    const int length = document()->characterCount() - 1;
    // Only the records around the visible area can meet it.
    const auto [from, to] = recordsAround(visible.top(), visible.bottom());
    const auto first = m_records.begin() + std::ptrdiff_t(from);
    const auto last = m_records.begin() + std::ptrdiff_t(to);
    for (auto record = first; record != last; ++record) {
        if (TranscriptControlLayout::hasNoControls(*record->entry) || record->location + record->length > length)
            continue;
        const std::optional<QRectF> box = entryBox(*record);
        if (!box || !box->intersects(visible))
            continue;
        placeMessageControls(*record, *box, live);
        placeCodeControls(*record, live);
    }
    std::sort(live.begin(), live.end());
    for (auto button = m_buttons.begin(); button != m_buttons.end();) {
        if (std::binary_search(live.begin(), live.end(), button->first)) {
            ++button;
            continue;
        }
        button->second->deleteLater();
        button->second->hide();
        button = m_buttons.erase(button);
    }
    updateButtonVisibility();
}

void TranscriptTextView::placeMessageControls(const Record &record, const QRectF &box, std::vector<std::string> &live)
{
    const TranscriptEntry &entry = *record.entry;
    if (!TranscriptControlLayout::hasMessageControls(entry, documentMode))
        return;
    const bool history = TranscriptControlLayout::hasHistoryButton(entry, bool(historyAction));
    const TranscriptControlLayout::MessageColumn column =
        TranscriptControlLayout::messageColumn(entry, box, visibleRect().top(), history);
    QPointer<TranscriptTextView> self(this);
    for (const auto &row : messageButtons) {
        const std::string key = entry.id + (row.formatted ? ":formatted" : ":markdown");
        const QRectF frame(column.x, column.top + row.offset, TranscriptControlLayout::buttonWidth,
                           TranscriptControlLayout::buttonHeight);
        const bool formatted = row.formatted;
        control(key, record.entry, QString(), QString::fromLatin1(row.symbol), QString::fromLatin1(row.label), frame,
                false,
                [self, key, formatted](const TranscriptEntry &entry) {
                    if (!self)
                        return;
                    if (formatted) {
                        if (!self->copyFormatted(entry))
                            return;
                    } else {
                        self->copyMarkdown(entry);
                    }
                    self->showCopied(key);
                },
                live);
    }
    if (!history)
        return;
    const QRectF frame(column.x, column.top + TranscriptControlLayout::historyOffset,
                       TranscriptControlLayout::buttonWidth, TranscriptControlLayout::buttonHeight);
    TranscriptActionButton *button =
        control(entry.id + ":history", record.entry, QString(), QStringLiteral("ellipsis"),
                QStringLiteral("Conversation history actions"), frame, false, {}, live);
    QPointer<TranscriptActionButton> anchor(button);
    button->handler = [self, anchor](const TranscriptEntry &) {
        if (!self || !anchor)
            return;
        QMenu *menu = self->historyMenu(anchor->entry, self);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
    };
}

void TranscriptTextView::placeCodeControls(const Record &record, std::vector<std::string> &live)
{
    const QRectF visible = visibleRect();
    const int end = record.location + record.length;
    std::optional<TranscriptCode> current;
    QPointer<TranscriptTextView> self(this);
    for (QTextBlock block = document()->findBlock(record.location); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            if (piece.position() < record.location || piece.position() >= end)
                continue;
            const std::optional<TranscriptCode> code = transcriptCode(piece.charFormat());
            // A code block is one run of the mark; its first character keys it.
            if (code == current)
                continue;
            current = code;
            if (!code)
                continue;
            const std::optional<QRectF> box = blockRect(piece.position(), false);
            if (!box || !box->intersects(visible))
                continue;
            const std::string key = record.entry->id + ":code:" + std::to_string(piece.position() - record.location);
            const std::string source = code->source();
            control(key, record.entry, QStringLiteral("Copy"), QStringLiteral("doc.on.doc"), QStringLiteral("Copy code"),
                    TranscriptControlLayout::copyCodeFrame(*box), true,
                    [self, key, source](const TranscriptEntry &) {
                        if (!self)
                            return;
                        QApplication::clipboard()->setText(QString::fromStdString(source));
                        self->showCopied(key);
                    },
                    live);
            const auto command = TranscriptControlLayout::runCommand(*record.entry, *code, bool(runCode));
            if (!command)
                continue;
            control(key + ":run", record.entry, QStringLiteral("Run"), QStringLiteral("play"),
                    QStringLiteral("Run code in a new terminal"), TranscriptControlLayout::runCodeFrame(*box), true,
                    [self, command = *command](const TranscriptEntry &) {
                        if (self && self->runCode)
                            self->runCode(command);
                    },
                    live);
        }
        // The mark runs on across the block's line feed into the next line.
    }
}

void TranscriptTextView::updateButtonVisibility()
{
    QWidget *focused = QApplication::focusWidget();
    for (const auto &[key, button] : m_buttons) {
        const bool shown = button->alwaysVisible || (m_hoveredEntry && button->entry->id == *m_hoveredEntry)
                           || focused == button;
        button->setOpacity(shown ? 1 : 0);
    }
}

void TranscriptTextView::setHoveredEntry(std::optional<std::string> id)
{
    m_hoveredEntry = std::move(id);
    updateButtonVisibility();
}

void TranscriptTextView::updateHover(const QPoint &point)
{
    // Only the height counts, so the margin beside a message is its own.
    const double y = point.y() + verticalScrollBar()->value();
    const auto [from, to] = recordsAround(y, y);
    std::optional<std::string> hovered;
    for (std::size_t index = from; index < to; ++index) {
        const std::optional<QRectF> box = entryBox(m_records[index]);
        if (box && box->top() <= y && box->bottom() >= y) {
            hovered = m_records[index].entry->id;
            break;
        }
    }
    if (hovered != m_hoveredEntry)
        setHoveredEntry(hovered);
}

void TranscriptTextView::showCopied(const std::string &key)
{
    const auto found = m_buttons.find(key);
    if (found == m_buttons.end())
        return;
    setHoveredEntry(found->second->entry->id);
    found->second->showCopied(m_clock);
}

void TranscriptTextView::copyMarkdown(const TranscriptEntry &entry)
{
    QApplication::clipboard()->setText(QString::fromStdString(entry.text));
}

bool TranscriptTextView::copyFormatted(const TranscriptEntry &entry)
{
    try {
        TranscriptClipboard::copyFormatted(entry, *QApplication::clipboard(), formattedConversion);
        return true;
    } catch (const QuorlError &) {
        QApplication::beep();
        return false;
    }
}

QMenu *TranscriptTextView::historyMenu(const SharedTranscriptEntry &entry, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const bool enabled = historyActionsEnabled && entry->checkpoint.has_value();
    QPointer<TranscriptTextView> self(this);
    for (const ConversationHistoryAction item : {ConversationHistoryAction::fork, ConversationHistoryAction::rollback}) {
        const std::string_view text = title(item);
        QAction *action = menu->addAction(QString::fromUtf8(text.data(), qsizetype(text.size())));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this,
                [self, entry, chosen = item] {
                    if (self)
                        self->chooseHistoryAction(*entry, chosen);
                });
    }
    return menu;
}

void TranscriptTextView::chooseHistoryAction(const TranscriptEntry &entry, ConversationHistoryAction action)
{
    if (historyActionsEnabled && historyAction)
        historyAction(entry, action);
}

} // namespace quorl
