#include "conversations/views/composer/composer_editor.h"

#include "app/conversations/attachment_staging.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/views/composer/attachment_text_view.h"
#include "conversations/views/composer/composer_completion_controller.h"
#include "conversations/views/composer/pasted_text_staging.h"
#include "platform/theme/quorl_theme.h"
#include "platform/views/focused_values.h"
#include "widgets/style/assistive_names.h"

#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quorl {

ComposerEditor::ComposerEditor(AppModel &model, ConversationRuntime &runtime, ComposerEditorHandle &handle,
                               bool preview, QWidget *parent)
    : QWidget(parent), m_model(&model), m_runtime(&runtime), m_handle(&handle), m_preview(preview),
      m_textView(new AttachmentTextView(this)), m_completion(new ComposerCompletionController(true))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_textView);

    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setUndoRedoEnabled(true);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_textView->setFont(QuorlTheme::font(16));
    m_textView->document()->setDocumentMargin(2);
    m_textView->viewport()->setAutoFillBackground(false);
    m_textView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    QPalette palette = m_textView->palette();
    palette.setColor(QPalette::Text, QuorlTheme::ink.in(palette));
    m_textView->setPalette(palette);
    setAssistiveName(*m_textView, QStringLiteral("Message"));
    m_textView->setAcceptDrops(true);

    m_completion->setParent(this);
    m_completion->setEditor(m_textView);
    m_textView->completion = m_completion;
    handle.editor = m_textView;
    FocusedValues published;
    published.composerEditor = &handle;
    publishFocusedValues(this, published);

    connect(m_textView, &QPlainTextEdit::textChanged, this, &ComposerEditor::textChanged);
    connect(m_textView, &QPlainTextEdit::cursorPositionChanged, m_completion,
            &ComposerCompletionController::selectionChanged);
    // The runtime announces a change before it makes it, so the editor reads
    // it once the change is done.
    connect(&runtime, &ConversationRuntime::willChange, this, [this] {
        if (m_updateQueued)
            return;
        m_updateQueued = true;
        QTimer::singleShot(0, this, [this] { update(); });
    });
    update();
}

ComposerEditor::~ComposerEditor()
{
    m_completion->dismiss();
    m_textView->completion = nullptr;
}

void ComposerEditor::setOnFocus(std::function<void()> action)
{
    m_textView->onFocus = action ? std::move(action) : [] {};
}

QPlainTextEdit *ComposerEditor::textView() const
{
    return m_textView;
}

void ComposerEditor::update()
{
    m_updateQueued = false;
    if (!m_runtime || !m_model)
        return;
    if (m_handle)
        m_handle->editor = m_textView;
    QPointer<AppModel> model = m_model;
    QPointer<ConversationRuntime> runtime = m_runtime;
    m_textView->handleAttachments = [model, runtime](const QMimeData &content) {
        return model && runtime
               && (pasteAttachments(*model, content, *runtime) || stageLongPastedText(*model, content, *runtime));
    };

    // A draft the editor set itself is what the text view shows: only a
    // draft set elsewhere is converted and compared, so a keystroke does not
    // copy a long draft once more.
    if (m_shownDraft != m_runtime->draftRevision()) {
        m_shownDraft = m_runtime->draftRevision();
        const QString draft = QString::fromStdString(m_runtime->draft());
        if (m_textView->toPlainText() != draft) {
            m_completion->dismiss();
            const int position = m_textView->textCursor().position();
            const QSignalBlocker quiet(m_textView);
            m_textView->setPlainText(draft);
            QTextCursor caret = m_textView->textCursor();
            caret.setPosition(std::min(position, int(draft.size())));
            m_textView->setTextCursor(caret);
        }
    }

    const std::filesystem::path project = m_runtime->record().project;
    const std::shared_ptr<ProjectStore> record = m_model->record(*m_runtime);
    const bool includeCommands = m_runtime->record().provider == Provider::claude;
    ComposerCompletionController &completion = *m_completion;
    if (completion.project != project || completion.preview != m_preview
        || completion.includeCommands != includeCommands || completion.record != record)
        completion.dismiss();
    const bool commandsChanged = completion.commands != m_runtime->commands();
    completion.project = project;
    completion.record = record;
    completion.commands = m_runtime->commands();
    completion.includeCommands = includeCommands;
    completion.preview = m_preview;
    if (commandsChanged && completion.query())
        completion.refresh(false);
}

void ComposerEditor::textChanged()
{
    if (!m_runtime)
        return;
    m_runtime->setDraft(m_textView->toPlainText().toStdString());
    m_shownDraft = m_runtime->draftRevision();
    if (!m_completion->applying())
        m_completion->refresh(true);
}

} // namespace quorl
