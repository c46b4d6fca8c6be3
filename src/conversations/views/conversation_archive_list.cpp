#include "conversations/views/conversation_archive_list.h"

#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "conversations/transcript/transcript_entry.h"
#include "conversations/views/composer/attachment_preview.h"
#include "conversations/views/prompts/prompt_parts.h"
#include "core/processes/serial_executor.h"
#include "core/quorl_error.h"
#include "platform/desktop/file_reveal.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quorl {

namespace {

namespace fs = std::filesystem;

QLabel *note(const QString &text, ThemeColour colour)
{
    QLabel *label = new ThemedLabel(text, colour, QuorlTheme::font(12));
    label->setWordWrap(true);
    return label;
}

QCoro::Task<void> inspecting(QPointer<ConversationArchiveList> view, std::shared_ptr<SerialExecutor> disk,
                             TranscriptArchive archive, std::vector<fs::path> roots,
                             std::function<void(std::optional<ConversationAttachment>, std::string)> done)
{
    // Started outside the co_await: the compiler destroys temporaries of an
    // awaited expression twice.
    QCoro::Task<std::pair<std::optional<ConversationAttachment>, std::string>> reading =
        disk->run<std::pair<std::optional<ConversationAttachment>, std::string>>([archive, roots] {
            try {
                return std::pair(std::optional(archive.previewAttachment(roots)), std::string());
            } catch (...) {
                return std::pair(std::optional<ConversationAttachment>(), errorDescription(std::current_exception()));
            }
        });
    auto [attachment, failure] = co_await std::move(reading);
    if (view)
        done(std::move(attachment), std::move(failure));
}

QCoro::Task<void> revealing(QPointer<ConversationArchiveList> view, std::shared_ptr<SerialExecutor> disk,
                            TranscriptArchive archive, std::vector<fs::path> roots,
                            std::function<void(std::optional<QUrl>)> done)
{
    QCoro::Task<std::optional<QUrl>> checking =
        disk->run<std::optional<QUrl>>([archive, roots] { return archive.revealURL(roots); });
    const std::optional<QUrl> url = co_await std::move(checking);
    if (view)
        done(url);
}

} // namespace

ConversationArchiveList::ConversationArchiveList(const std::shared_ptr<ConversationRuntime> &runtime,
                                                 std::vector<fs::path> archiveRoots, std::shared_ptr<FileReveal> reveal,
                                                 QWidget *parent)
    : QWidget(parent), m_runtime(runtime), m_archiveRoots(std::move(archiveRoots)), m_reveal(std::move(reveal)),
      m_disk(std::make_shared<SerialExecutor>())
{
    setObjectName(QStringLiteral("archiveList"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *title = new ThemedLabel(QStringLiteral("Archives in loaded history"), QuorlTheme::ink,
                                  QuorlTheme::font(14, QFont::DemiBold));
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);
    m_empty = note(QStringLiteral("No archive references in the loaded messages. This is not a count of all saved "
                                  "archives."),
                   LifecycleStyle::mutedForeground);
    m_empty->setObjectName(QStringLiteral("empty"));
    column->addWidget(m_empty);
    m_rowsBox = new QWidget;
    m_rows = new QVBoxLayout(m_rowsBox);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(10);
    // Shown once it holds rows.
    m_rowsBox->hide();
    column->addWidget(m_rowsBox);
    m_errorLine = note(QString(), PromptParts::red);
    m_errorLine->setObjectName(QStringLiteral("error"));
    m_errorLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_errorLine->hide();
    column->addWidget(m_errorLine);
    m_footnote = note(QStringLiteral("Inspecting an archive does not restore it to the agent\u2019s context."),
                      LifecycleStyle::mutedForeground);
    m_footnote->setObjectName(QStringLiteral("footnote"));
    column->addWidget(m_footnote);
    column->addStretch(1);

    if (runtime)
        connect(runtime.get(), &ConversationRuntime::willChange, this, [this] {
            if (m_refreshQueued)
                return;
            m_refreshQueued = true;
            QTimer::singleShot(0, this, [this] { refresh(); });
        });
    refresh();
}

ConversationArchiveList::~ConversationArchiveList() = default;

QString ConversationArchiveList::kindLabel(const std::string &kind)
{
    if (kind == "image")
        return QStringLiteral("Image");
    if (kind == "document")
        return QStringLiteral("Document");
    return QStringLiteral("Tool result");
}

void ConversationArchiveList::refresh()
{
    m_refreshQueued = false;
    Listed listed;
    if (const auto runtime = m_runtime.lock())
        for (const TranscriptEntry &entry : runtime->entries())
            if (entry.archive)
                listed.emplace_back(entry.id, *entry.archive);
    m_empty->setVisible(listed.empty());
    m_footnote->setVisible(!listed.empty());
    // Most changes of a runtime leave its archives alone; the rows, and a
    // selection in a file name, stay as they are then.
    if (listed == m_listed && m_rows->count() == int(listed.size()))
        return;
    m_listed = std::move(listed);
    rebuild();
}

void ConversationArchiveList::rebuild()
{
    fillHidden(*m_rowsBox, [this] {
        emptyLayoutLater(*m_rows);
        for (const auto &[id, archive] : m_listed)
            m_rows->addWidget(row(archive));
    });
}

QWidget *ConversationArchiveList::row(const TranscriptArchive &archive)
{
    auto *block = new FilledPanel(QuorlTheme::code, 1, 8);
    block->setObjectName(QStringLiteral("archive"));
    auto *lines = new QVBoxLayout(block);
    lines->setContentsMargins(10, 10, 10, 10);
    lines->setSpacing(6);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    auto *symbol = new SymbolView(QStringLiteral("archivebox"), 13, QuorlTheme::ink);
    heading->addWidget(symbol);
    auto *kind = new ThemedLabel(kindLabel(archive.kind), QuorlTheme::ink, QuorlTheme::font(13));
    kind->setObjectName(QStringLiteral("kind"));
    heading->addWidget(kind, 1);
    lines->addLayout(heading);

    auto *name = new ThemedLabel(QString::fromStdString(fs::path(archive.path).filename().string()), QuorlTheme::ink,
                                 QuorlTheme::font(12));
    name->setObjectName(QStringLiteral("file"));
    name->setWordWrap(true);
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lines->addWidget(name);

    auto *buttons = new QHBoxLayout;
    auto *inspectButton = new QPushButton(QStringLiteral("Inspect"));
    inspectButton->setObjectName(QStringLiteral("inspect"));
    connect(inspectButton, &QPushButton::clicked, this, [this, archive] { inspect(archive); });
    auto *revealButton = new QPushButton(QStringLiteral("Reveal"));
    revealButton->setObjectName(QStringLiteral("reveal"));
    connect(revealButton, &QPushButton::clicked, this, [this, archive] { reveal(archive); });
    for (QPushButton *button : {inspectButton, revealButton}) {
        button->setFont(QuorlTheme::font(12));
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    lines->addLayout(buttons);
    return block;
}

void ConversationArchiveList::inspect(const TranscriptArchive &archive)
{
    QPointer<ConversationArchiveList> self(this);
    startDetached(inspecting(self, m_disk, archive, m_archiveRoots,
                             [self](std::optional<ConversationAttachment> attachment, std::string failure) {
                                 if (attachment)
                                     self->present(std::move(*attachment));
                                 else
                                     self->fail(std::move(failure));
                             }));
}

void ConversationArchiveList::reveal(const TranscriptArchive &archive)
{
    QPointer<ConversationArchiveList> self(this);
    startDetached(revealing(self, m_disk, archive, m_archiveRoots, [self](const std::optional<QUrl> &url) {
        if (!url)
            self->fail("The archive is missing.");
        else if (self->m_reveal)
            self->m_reveal->reveal(*url);
    }));
}

void ConversationArchiveList::fail(std::string sentence)
{
    m_error = std::move(sentence);
    m_errorLine->setText(QString::fromStdString(*m_error));
    m_errorLine->show();
}

void ConversationArchiveList::present(ConversationAttachment attachment)
{
    m_selected = std::move(attachment);
    auto *sheet = new QDialog(window());
    sheet->setObjectName(QStringLiteral("archivePreview"));
    sheet->setWindowTitle(QString::fromStdString(m_selected->name));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<QDialog> held(sheet);
    layout->addWidget(new AttachmentPreview(*m_selected, [held] {
        if (held)
            held->accept();
    }));
    QPointer<ConversationArchiveList> self(this);
    connect(sheet, &QDialog::finished, this, [self] {
        if (self)
            self->m_selected.reset();
    });
    sheet->open();
}

} // namespace quorl
