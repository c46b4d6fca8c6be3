#include "conversations/views/composer/composer_completion_controller.h"

#include "app/detached_task.h"
#include "conversations/conversation_references.h"
#include "conversations/views/composer/completion_panel.h"
#include "core/quorl_error.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

namespace quorl {
namespace {

using Kind = ComposerCompletionQuery::Kind;

constexpr Qt::KeyboardModifiers heldModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

QCoro::Task<std::vector<ConversationReference>> readProjectReferences(std::filesystem::path project,
                                                                      std::shared_ptr<ProjectStore> record)
{
    QCoro::Task<std::vector<ConversationReference>> reading =
        ConversationReferences::read(std::move(project), std::move(record));
    co_return co_await std::move(reading);
}

std::optional<ComposerCompletionQuery> detectIn(const QPlainTextEdit &editor, bool commands)
{
    const QTextCursor cursor = editor.textCursor();
    return ComposerCompletionQuery::detect(editor.toPlainText(), cursor.selectionStart(),
                                           cursor.selectionEnd() - cursor.selectionStart(), commands);
}

} // namespace

ComposerCompletionController::ComposerCompletionController(bool showsPanel, ReferenceReader readReferences)
    : m_showsPanel(showsPanel),
      m_readReferences(readReferences ? std::move(readReferences) : ReferenceReader(readProjectReferences))
{
}

ComposerCompletionController::~ComposerCompletionController()
{
    delete m_panel;
}

void ComposerCompletionController::setEditor(QPlainTextEdit *editor)
{
    m_editor = editor;
}

bool ComposerCompletionController::editorTakesInput() const
{
    if (!m_editor || !m_editor->hasFocus())
        return false;
    // An input method that is composing owns the keys and the caret.
    const QTextLayout *layout = m_editor->textCursor().block().layout();
    return !layout || layout->preeditAreaText().isEmpty();
}

void ComposerCompletionController::refresh(bool allowOpen)
{
    if (!editorTakesInput() || (!allowOpen && !m_query)) {
        dismiss();
        return;
    }
    const auto detected = detectIn(*m_editor, includeCommands);
    if (!detected) {
        dismiss();
        return;
    }
    if (!m_query || *m_query != *detected)
        m_selectedIndex = 0;
    m_query = detected;
    if (m_query->kind == Kind::mention && !m_references && !m_loading) {
        if (preview)
            m_references = sampleReferences();
        else
            startRead();
    }
    m_items = ComposerCompletionItem::items(*m_query, m_references.value_or(std::vector<ConversationReference>{}),
                                            commands);
    m_selectedIndex = std::min(m_selectedIndex, std::max(int(m_items.size()) - 1, 0));
    setStatus();
    present();
}

void ComposerCompletionController::setStatus()
{
    if (m_query->kind == Kind::command) {
        m_status = commands.empty() ? QStringLiteral("No provider commands loaded")
                   : m_items.empty() ? QStringLiteral("No matching commands")
                                     : QStringLiteral("Commands");
        return;
    }
    if (m_loadError)
        m_status = *m_loadError;
    else if (m_loading)
        m_status = QStringLiteral("Loading project references…");
    else if (m_items.empty())
        m_status = QStringLiteral("No matching references");
    else
        m_status = preview ? QStringLiteral("Sample references") : QStringLiteral("Project references");
}

void ComposerCompletionController::selectionChanged()
{
    if (m_applying || !m_query)
        return;
    refresh(false);
}

void ComposerCompletionController::startRead()
{
    m_loading = true;
    m_readID = QUuid::createUuid();
    startDetached(applyRead(QPointer<ComposerCompletionController>(this), m_readID, m_readReferences(project, record)));
}

QCoro::Task<void> ComposerCompletionController::applyRead(QPointer<ComposerCompletionController> self, QUuid readID,
                                                          QCoro::Task<std::vector<ConversationReference>> read)
{
    std::optional<std::vector<ConversationReference>> references;
    QString failure;
    try {
        references = co_await std::move(read);
    } catch (const QuorlError &error) {
        failure = QString::fromStdString(error.message());
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self || self->m_readID != readID || !self->m_query)
        co_return;
    self->m_loading = false;
    if (references) {
        self->m_references = std::move(references);
    } else {
        self->m_references = std::vector<ConversationReference>{};
        self->m_loadError = failure;
    }
    self->refresh(false);
}

bool ComposerCompletionController::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (!m_query || !editorTakesInput())
        return false;
    const bool isReturn = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (modifiers & heldModifiers) {
        if (isReturn)
            dismiss();
        return false;
    }
    if (key == Qt::Key_Escape) {
        dismiss();
        return true;
    }
    if (m_items.empty())
        return false;
    const int count = int(m_items.size());
    if (isReturn || key == Qt::Key_Tab)
        return accept(m_selectedIndex);
    if (key != Qt::Key_Down && key != Qt::Key_Up)
        return false;
    m_selectedIndex = key == Qt::Key_Down ? (m_selectedIndex + 1) % count : (m_selectedIndex + count - 1) % count;
    if (m_panel)
        m_panel->select(m_selectedIndex);
    return true;
}

bool ComposerCompletionController::accept(int row)
{
    if (!m_query || row < 0 || row >= int(m_items.size()) || !editorTakesInput()) {
        dismiss();
        return false;
    }
    if (detectIn(*m_editor, includeCommands) != m_query) {
        dismiss();
        return false;
    }
    m_applying = true;
    QTextCursor cursor = m_editor->textCursor();
    cursor.beginEditBlock();
    cursor.setPosition(int(m_query->location));
    cursor.setPosition(int(m_query->location + m_query->length), QTextCursor::KeepAnchor);
    cursor.insertText(m_items[std::size_t(row)].insertion);
    cursor.endEditBlock();
    m_editor->setTextCursor(cursor);
    m_undoActionName =
        m_query->kind == Kind::command ? QStringLiteral("Insert command") : QStringLiteral("Insert reference");
    m_editor->ensureCursorVisible();
    m_applying = false;
    dismiss();
    return true;
}

void ComposerCompletionController::dismiss()
{
    m_query.reset();
    m_items.clear();
    m_references.reset();
    m_loading = false;
    m_loadError.reset();
    // A read still running names an old id, so its result is dropped.
    m_readID = QUuid::createUuid();
    if (m_panel)
        m_panel->hide();
    if (m_observedWindow)
        m_observedWindow->removeEventFilter(this);
    m_observedWindow = nullptr;
}

void ComposerCompletionController::present()
{
    if (!m_showsPanel || !m_editor || !m_query || !m_editor->isVisible())
        return;
    QWidget *window = m_editor->window();
    if (!m_panel) {
        m_panel = new CompletionPanel(window);
        connect(m_panel, &CompletionPanel::rowClicked, this, [this](int row) { accept(row); });
        connect(m_panel, &CompletionPanel::emptySpaceClicked, this, [this] { dismiss(); });
    } else if (m_panel->parentWidget() != window) {
        m_panel->setParent(window, m_panel->windowFlags());
    }
    m_panel->setPalette(window->palette());

    QTextCursor trigger(m_editor->document());
    trigger.setPosition(int(m_query->location));
    const QRect caret = m_editor->cursorRect(trigger);
    const QRect anchor(m_editor->viewport()->mapToGlobal(caret.topLeft()), caret.size());
    const QScreen *screen = window->screen();
    const QRect area = screen ? screen->availableGeometry() : window->frameGeometry();
    const QSize size = CompletionPanel::sizeFor(window->width(), int(m_items.size()));
    int x = std::max(anchor.left(), area.left() + 8);
    x = std::min(x, area.x() + area.width() - size.width() - 8);
    // Above the trigger's line when the screen has room there, else below.
    int y = anchor.top() - 6 - size.height();
    if (y < area.top())
        y = std::min(anchor.y() + anchor.height() + 6, area.y() + area.height() - 8 - size.height());
    m_panel->setGeometry(QRect(QPoint(x, y), size));
    m_panel->show(m_status, m_items, m_selectedIndex);
    observe(window);
}

void ComposerCompletionController::observe(QWidget *window)
{
    if (m_observedWindow == window)
        return;
    if (m_observedWindow)
        m_observedWindow->removeEventFilter(this);
    m_observedWindow = window;
    window->installEventFilter(this);
}

bool ComposerCompletionController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_observedWindow) {
        switch (event->type()) {
        case QEvent::Close:
        case QEvent::WindowDeactivate:
        case QEvent::Resize:
        case QEvent::Move:
            dismiss();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorl
