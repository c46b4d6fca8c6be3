#include "conversations/views/inspector/conversation_file_diff.h"

#include "app/detached_task.h"
#include "conversations/conversation_git.h"
#include "conversations/transcript/claude_transcript.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "core/quorl_error.h"
#include "core/text/visible_path.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/style/assistive_names.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"
#include "widgets/text/visible_path_label.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

namespace quorl {
namespace {

enum Page { busyPage, errorPage, diffPage, emptyPage };

QLabel *plain(const QString &text, ThemeColour colour, const QFont &font)
{
    auto *label = new ThemedLabel(text, colour, font);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QWidget *centred(QWidget *inside)
{
    auto *area = new QWidget;
    auto *column = new QVBoxLayout(area);
    column->addStretch(1);
    column->addWidget(inside, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return area;
}

QWidget *emptyNotice()
{
    auto *notice = new QWidget;
    notice->setObjectName(QStringLiteral("noDiff"));
    auto *column = new QVBoxLayout(notice);
    column->setSpacing(8);
    column->addWidget(new SymbolView(QStringLiteral("doc.text"), 32, QuorlTheme::muted), 0, Qt::AlignHCenter);
    QLabel *title = plain(QStringLiteral("No diff in this view"), QuorlTheme::ink, QuorlTheme::font(17, QFont::DemiBold));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    QLabel *description =
        plain(QStringLiteral("Try the other view. Untracked and binary files may have no text diff."), QuorlTheme::muted,
              QuorlTheme::font(13));
    description->setAlignment(Qt::AlignHCenter);
    // A wrapped line centred in the free space is offered only its own
    // width; a fixed one lets it take the lines it needs.
    description->setFixedWidth(360);
    column->addWidget(description);
    return centred(notice);
}

} // namespace

const char *const ConversationFileDiff::sampleDiff = "@@ -8,4 +8,5 @@ class ConversationView\n"
                                                    "     ConversationRuntime &m_runtime;\n"
                                                    "-    bool m_preview = false;\n"
                                                    "+    bool m_preview;\n"
                                                    "+    bool m_glow = true;\n"
                                                    " };\n";

ConversationFileDiff::ConversationFileDiff(std::string project, std::string path, bool preview,
                                           std::shared_ptr<const ConversationGitReads> git, Clock &clock,
                                           std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_project(std::move(project)), m_path(std::move(path)), m_preview(preview),
      m_git(std::move(git)), m_close(std::move(close)), m_viewport(new TranscriptViewport(this))
{
    setObjectName(QStringLiteral("fileDiff"));
    // A diff is read from its first hunk, not followed at its end.
    m_viewport->followsTail = false;
    setFixedSize(760, 560);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QuorlTheme::canvas.in(colours));
    setPalette(colours);
    setFont(QuorlTheme::font(16));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(18, 0, 18, 0);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    // The names are the repository's own, drawn with their control
    // characters' pictures, as the list drew them.
    const QString shownPath = QString::fromStdString(m_path);
    QLabel *name = plain(visiblePath(QString::fromStdString(std::filesystem::path(m_path).filename().string())),
        QuorlTheme::ink, QuorlTheme::font(20, QFont::DemiBold));
    name->setObjectName(QStringLiteral("fileName"));
    names->addWidget(name);
    auto *full = new VisiblePathLabel(shownPath, QuorlTheme::muted, QuorlTheme::font(12));
    full->setTextFormat(Qt::PlainText);
    full->setWordWrap(true);
    full->setObjectName(QStringLiteral("filePath"));
    full->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    names->addWidget(full);
    header->addLayout(names, 1);
    auto *done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("done"));
    connect(done, &QPushButton::clicked, this, [this] {
        if (m_close)
            m_close();
    });
    header->addWidget(done, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *picker = new QWidget;
    picker->setObjectName(QStringLiteral("changes"));
    setAssistiveName(*picker, QStringLiteral("Changes"));
    picker->setFixedWidth(250);
    auto *segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    auto *group = new QButtonGroup(picker);
    auto segment = [&](const QString &text, bool staged) {
        auto *button = new QToolButton;
        button->setText(text);
        button->setCheckable(true);
        button->setChecked(staged == m_staged);
        button->setFont(QuorlTheme::font(13));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(button);
        connect(button, &QToolButton::clicked, this, [this, staged] { setStaged(staged); });
        segments->addWidget(button);
        return button;
    };
    m_workingTree = segment(QStringLiteral("Working tree"), false);
    m_stagedButton = segment(QStringLiteral("Staged"), true);
    column->addWidget(picker, 0, Qt::AlignHCenter);

    // The pages are made inside the sheet: a pane made alone would be a
    // window of its own for a moment.
    m_content = new QStackedLayout;
    column->addLayout(m_content, 1);
    auto *busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("loading"));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(120, 6);
    m_content->insertWidget(busyPage, centred(busy));
    m_errorText = plain(QString(), QuorlTheme::ink, QuorlTheme::font(13));
    m_errorText->setObjectName(QStringLiteral("diffError"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_errorText->setContentsMargins(20, 20, 20, 20);
    m_content->insertWidget(errorPage, centred(m_errorText));
    m_pane = new TranscriptView(*m_viewport, TranscriptLinkActions{}, clock, false, this);
    m_pane->setObjectName(QStringLiteral("diffPane"));
    m_content->insertWidget(diffPage, m_pane);
    m_content->insertWidget(emptyPage, emptyNotice());

    load();
}

ConversationFileDiff::~ConversationFileDiff() = default;

void ConversationFileDiff::setStaged(bool staged)
{
    m_workingTree->setChecked(!staged);
    m_stagedButton->setChecked(staged);
    if (staged == m_staged)
        return;
    m_staged = staged;
    load();
}

void ConversationFileDiff::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_close)
            m_close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ConversationFileDiff::load()
{
    const int id = ++m_loadID;
    m_loading = true;
    m_error.reset();
    if (m_preview) {
        m_source = m_staged ? std::string() : std::string(sampleDiff);
        m_loading = false;
        redraw();
        return;
    }
    redraw();
    auto read = [](QPointer<ConversationFileDiff> self, int id, std::shared_ptr<const ConversationGitReads> git,
                   std::string project, std::string path, bool staged) -> QCoro::Task<void> {
        std::optional<std::string> source;
        std::optional<std::string> error;
        try {
            QCoro::Task<std::string> reading = git->diff(std::move(project), std::move(path), staged);
            source = co_await std::move(reading);
        } catch (...) {
            error = errorDescription(std::current_exception());
        }
        if (self)
            self->finishLoad(id, std::move(source), std::move(error));
    };
    startDetached(read(QPointer<ConversationFileDiff>(this), id, m_git, m_project, m_path, m_staged));
}

void ConversationFileDiff::finishLoad(int id, std::optional<std::string> source, std::optional<std::string> error)
{
    if (id != m_loadID)
        return;
    // A failure leaves the last text in place; the error hides it.
    if (source)
        m_source = std::move(*source);
    m_error = std::move(error);
    m_loading = false;
    redraw();
}

void ConversationFileDiff::redraw()
{
    if (m_loading) {
        m_content->setCurrentIndex(busyPage);
        return;
    }
    if (m_error) {
        m_errorText->setText(QString::fromStdString(*m_error).trimmed());
        m_content->setCurrentIndex(errorPage);
        return;
    }
    if (m_source.empty()) {
        m_content->setCurrentIndex(emptyPage);
        return;
    }
    TranscriptEntry entry;
    entry.id = "diff";
    entry.role = m_preview ? "Sample diff" : "Git diff";
    entry.text = ClaudeTranscript::fenced(m_source, "diff");
    TranscriptViewInput input;
    input.entries = {std::move(entry)};
    input.assistantName = QStringLiteral("Assistant");
    m_pane->update(std::move(input));
    m_content->setCurrentIndex(diffPage);
}

} // namespace quorl
