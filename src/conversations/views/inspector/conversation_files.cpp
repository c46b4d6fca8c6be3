#include "conversations/views/inspector/conversation_files.h"

#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "conversations/conversation_file_list.h"
#include "conversations/views/inspector/conversation_file_diff.h"
#include "core/quorl_error.h"
#include "core/text/visible_path.h"
#include "platform/desktop/document_opener.h"
#include "platform/desktop/file_reveal.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"
#include "widgets/text/visible_path_label.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorl {
namespace {

ConversationGitSnapshot sampleSnapshot()
{
    ConversationGitSnapshot sample;
    sample.branch = "preview/conversation";
    sample.status = {{"src/conversations/views/conversation_view.cpp", " M"},
                     {"tests/conversations/views/conversation_view_test.cpp", "??"}};
    return sample;
}

QLabel *fileLabel(const QString &text, ThemeColour colour, const QFont &font, bool selectable)
{
    auto *made = new ThemedLabel(text, colour, font);
    made->setTextFormat(Qt::PlainText);
    made->setWordWrap(true);
    if (selectable)
        made->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return made;
}

QLabel *muted(const QString &text, double size, bool selectable = false)
{
    return fileLabel(text, QuorlTheme::muted, QuorlTheme::font(size), selectable);
}

QLabel *title(const QString &text)
{
    return fileLabel(text, QuorlTheme::ink, QuorlTheme::font(15, QFont::DemiBold), false);
}

QToolButton *borderless(const QString &text, const char *name)
{
    auto *button = new QToolButton;
    button->setText(text);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setFont(QuorlTheme::font(12));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, QuorlTheme::border.in(palette));
    line->setPalette(palette);
    return line;
}

} // namespace

ConversationFiles::ConversationFiles(std::shared_ptr<ConversationRuntime> runtime, bool preview,
                                     ConversationFilesServices services, QWidget *parent)
    : QWidget(parent), m_runtime(runtime), m_preview(preview), m_services(std::move(services))
{
    setObjectName(QStringLiteral("conversationFiles"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    auto *environment = new QVBoxLayout;
    environment->setSpacing(6);
    environment->addWidget(title(QStringLiteral("Environment")));
    m_folder = fileLabel(QString(), QuorlTheme::ink, QuorlTheme::font(13), true);
    m_folder->setObjectName(QStringLiteral("folder"));
    environment->addWidget(m_folder);
    auto *branchLine = new QHBoxLayout;
    branchLine->setSpacing(6);
    branchLine->addWidget(new SymbolView(QStringLiteral("arrow.triangle.branch"), 13, QuorlTheme::muted),
                          0, Qt::AlignVCenter);
    m_branch = muted(QString(), 13);
    m_branch->setObjectName(QStringLiteral("branch"));
    branchLine->addWidget(m_branch, 1);
    environment->addLayout(branchLine);
    m_refresh = new QPushButton(QStringLiteral("Refresh git"));
    m_refresh->setObjectName(QStringLiteral("refreshGit"));
    m_refresh->setFont(QuorlTheme::font(13));
    m_refresh->setIcon(QIcon(QPixmap::fromImage(
        drawSymbol(QStringLiteral("arrow.clockwise"), 13, QuorlTheme::ink.in(palette()), devicePixelRatioF()))));
    connect(m_refresh, &QPushButton::clicked, this, &ConversationFiles::refresh);
    environment->addWidget(m_refresh, 0, Qt::AlignLeft);
    m_errorLine = muted(QString(), 12, true);
    m_errorLine->setObjectName(QStringLiteral("gitError"));
    environment->addWidget(m_errorLine);
    column->addLayout(environment);

    auto *files = new QVBoxLayout;
    files->setSpacing(10);
    auto *heading = new QHBoxLayout;
    heading->addWidget(title(QStringLiteral("Files touched")));
    heading->addStretch(1);
    m_count = muted(QString(), 13);
    m_count->setObjectName(QStringLiteral("count"));
    m_count->setWordWrap(false);
    heading->addWidget(m_count);
    files->addLayout(heading);
    files->addWidget(muted(QStringLiteral("Files named by edit tools in this conversation. Git status covers the "
                                          "current working tree, including edits from elsewhere."),
                           12));
    m_emptyNote = muted(
        QStringLiteral("No file-edit tools appear in the loaded history. Shell commands may also change files."), 13);
    m_emptyNote->setObjectName(QStringLiteral("emptyNote"));
    files->addWidget(m_emptyNote);
    m_listBox = new QWidget;
    m_list = new QVBoxLayout(m_listBox);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    // Shown once it holds rows.
    m_listBox->hide();
    files->addWidget(m_listBox);
    column->addLayout(files);

    auto *closing = muted(QStringLiteral("Commit controls will be connected with the git review workflow."), 13);
    closing->setObjectName(QStringLiteral("closingNote"));
    column->addWidget(closing);
    column->addStretch(1);

    // The runtime announces a change before it makes it, so the panel
    // reads the runtime once the change is done.
    connect(runtime.get(), &ConversationRuntime::willChange, this, [this] {
        if (m_redrawQueued)
            return;
        m_redrawQueued = true;
        QTimer::singleShot(0, this, [this] { redraw(); });
    });
    redraw();
}

ConversationFiles::~ConversationFiles()
{
    closeSheet();
}

std::string ConversationFiles::project() const
{
    const auto runtime = m_runtime.lock();
    return runtime ? runtime->record().project : std::string();
}

void ConversationFiles::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    refresh();
}

void ConversationFiles::refresh()
{
    const int id = ++m_refreshID;
    const std::string folder = project();
    m_refreshedProject = folder;
    m_loading = true;
    m_error.reset();
    if (m_preview) {
        m_snapshot = sampleSnapshot();
        m_loading = false;
        redraw();
        return;
    }
    redraw();
    // A later refresh, or a change of folder, makes this one's answer stale.
    auto read = [](QPointer<ConversationFiles> self, int id, std::shared_ptr<const ConversationGitReads> git,
                   std::string folder) -> QCoro::Task<void> {
        std::optional<ConversationGitSnapshot> snapshot;
        std::optional<std::string> error;
        try {
            QCoro::Task<ConversationGitSnapshot> reading = git->snapshot(folder);
            snapshot = co_await std::move(reading);
        } catch (...) {
            error = errorDescription(std::current_exception());
        }
        if (self)
            self->finishRefresh(id, std::move(snapshot), std::move(error));
    };
    startDetached(read(QPointer<ConversationFiles>(this), id, m_services.git, folder));
}

void ConversationFiles::finishRefresh(int id, std::optional<ConversationGitSnapshot> snapshot,
                                      std::optional<std::string> error)
{
    if (id != m_refreshID)
        return;
    m_snapshot = std::move(snapshot);
    m_error = std::move(error);
    m_loading = false;
    redraw();
}

void ConversationFiles::redraw()
{
    m_redrawQueued = false;
    const auto runtime = m_runtime.lock();
    if (!runtime)
        return;
    const std::string folder = runtime->record().project;
    if (m_shown && m_refreshedProject != folder) {
        refresh();
        return;
    }
    m_folder->setText(QString::fromStdString(folder));
    // Git lets a branch's name hold characters that turn the text round.
    if (m_snapshot)
        m_branch->setText(visiblePath(QString::fromStdString(m_snapshot->branch)));
    else
        m_branch->setText(m_loading ? QStringLiteral("Reading git…") : QStringLiteral("Branch unavailable"));
    m_refresh->setEnabled(!m_loading);
    m_errorLine->setVisible(m_error.has_value());
    // Git ends its report with a line feed, which would draw as a blank line.
    m_errorLine->setText(QString::fromStdString(m_error.value_or(std::string())).trimmed());

    std::vector<Row> rows;
    for (std::string &path : ConversationFileList::paths(runtime->touchedFiles(), folder)) {
        std::string status = ConversationFileList::statusLabel(path, m_snapshot, folder);
        rows.push_back(Row{std::move(path), std::move(status)});
    }
    m_count->setText(QLocale().toString(qulonglong(rows.size())));
    m_emptyNote->setVisible(rows.empty());
    redrawRows(std::move(rows));
}

void ConversationFiles::redrawRows(std::vector<Row> rows)
{
    const bool diffable = m_snapshot.has_value();
    if (m_rows && *m_rows == rows) {
        for (QToolButton *diff : findChildren<QToolButton *>(QStringLiteral("diff")))
            diff->setEnabled(diffable);
        return;
    }
    fillHidden(*m_listBox, [&] {
        emptyLayout(*m_list);
        for (const Row &shown : rows) {
            m_list->addWidget(row(shown));
            m_list->addWidget(divider());
        }
    });
    m_rows = std::move(rows);
}

QWidget *ConversationFiles::row(const Row &shown)
{
    const QString path = QString::fromStdString(shown.path);
    auto *made = new QWidget;
    made->setObjectName(QStringLiteral("fileRow"));
    auto *lines = new QVBoxLayout(made);
    lines->setContentsMargins(0, 6, 0, 6);
    lines->setSpacing(6);

    auto *first = new QHBoxLayout;
    first->setSpacing(7);
    first->addWidget(new SymbolView(QStringLiteral("doc.text"), 13, QuorlTheme::muted), 0, Qt::AlignTop);
    // The repository's own name of the file, which may hold line feeds or
    // right-to-left overrides: drawn with their pictures, copied as it is.
    auto *name = new VisiblePathLabel(path, QuorlTheme::ink, QuorlTheme::font(13));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    name->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    name->setObjectName(QStringLiteral("path"));
    first->addWidget(name, 1, Qt::AlignTop);
    lines->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(10);
    QLabel *status = fileLabel(QString::fromStdString(shown.status), QuorlTheme::muted,
                           QuorlTheme::font(11, QFont::DemiBold), false);
    status->setObjectName(QStringLiteral("status"));
    second->addWidget(status, 0, Qt::AlignVCenter);
    second->addStretch(1);
    QToolButton *diff = borderless(QStringLiteral("Diff"), "diff");
    diff->setEnabled(m_snapshot.has_value());
    connect(diff, &QToolButton::clicked, this, [this, path = shown.path] { selectFile(path); });
    second->addWidget(diff);
    QToolButton *open = borderless(QStringLiteral("Open"), "open");
    open->setEnabled(!m_preview);
    connect(open, &QToolButton::clicked, this,
            [this, path = shown.path] { m_services.documents.open(ConversationFileList::url(path, project())); });
    second->addWidget(open);
    lines->addLayout(second);

    auto *copy = new QAction(QStringLiteral("Copy path"), made);
    connect(copy, &QAction::triggered, this, [path] {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(path);
    });
    auto *reveal = new QAction(QStringLiteral("Reveal in the file manager"), made);
    reveal->setEnabled(!m_preview && m_services.reveal);
    connect(reveal, &QAction::triggered, this, [this, path = shown.path] {
        if (m_services.reveal)
            m_services.reveal->reveal(ConversationFileList::url(path, project()));
    });
    made->addAction(copy);
    made->addAction(reveal);
    made->setContextMenuPolicy(Qt::ActionsContextMenu);
    return made;
}

void ConversationFiles::selectFile(const std::string &path)
{
    closeSheet();
    m_selectedFile = path;
    auto *sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("diffSheet"));
    sheet->setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ConversationFileDiff(project(), path, m_preview, m_services.git, m_services.clock,
                                               [sheet] { sheet->reject(); }));
    // However the sheet goes (Done, Escape, the window's close), the
    // selection goes with it.
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        m_sheet = nullptr;
        m_selectedFile.reset();
        sheet->deleteLater();
    });
    m_sheet = sheet;
    sheet->open();
}

ConversationFileDiff *ConversationFiles::diffSheet() const
{
    return m_sheet ? m_sheet->findChild<ConversationFileDiff *>() : nullptr;
}

void ConversationFiles::closeSheet()
{
    if (!m_sheet)
        return;
    QWidget *sheet = m_sheet;
    m_sheet = nullptr;
    m_selectedFile.reset();
    sheet->disconnect(this);
    sheet->hide();
    sheet->deleteLater();
}

} // namespace quorl
