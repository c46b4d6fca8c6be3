#include "lifecycle/pages/git/git_commit_row.h"

#include "app/detached_task.h"
#include "conversations/lifecycle/work_format.h"
#include "core/quorl_error.h"
#include "core/text/visible_path.h"
#include "lifecycle/pages/git/git_patch_view.h"
#include "lifecycle/pages/git/git_path_text.h"
#include "lifecycle/pages/git/git_sheet.h"
#include "widgets/buttons/bare_button.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/focus_ring.h"
#include "widgets/text/symbol_view.h"
#include "widgets/buttons/button_looks.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {
namespace {

// A plain button whose whole face takes clicks, holding a layout of labels.
QPushButton *labelledButton(QWidget *parent)
{
    auto *button = new BareButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // As tall as its texts need at its width: a push button's fixed
    // height, its one-line size hint, cut a subject or path of more lines.
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    return button;
}

// A subject takes at most this many lines of the card, and so does the
// author's line or the commit's refs: git keeps no bound on a name, and a
// commit may carry thousands of tags.
constexpr int subjectLines = 3;
constexpr int bylineLines = 3;

// The body as the expanded card shows it, its first 10,000 characters: a
// label lays out all its text each time the card is measured, and a
// message of a megabyte held the window for seconds as it opened.
QString shownBody(const QString &body)
{
    constexpr qsizetype longest = 10'000;
    if (body.size() <= longest)
        return body;
    return body.left(body.at(longest - 1).isHighSurrogate() ? longest - 1 : longest);
}

// A label on a button's face: clicks go to the button, and the text keeps
// its own colour rather than taking the button's text role.
QLabel *transparent(QLabel *label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setForegroundRole(QPalette::WindowText);
    return label;
}

// A text of the header in at most `lines` lines; clicks go to the header.
// The subject, author and refs are the commit writer's own: their control
// characters show as a path's do, so that an escape sequence is not drawn as
// boxes, nor an author's right-to-left override turns the date after it.
GitLinesText *headerText(const std::string &text, int lines, ThemeColour colour, const QFont &font, const QString &name)
{
    auto *shown = new GitLinesText(visiblePath(QString::fromStdString(text)), lines, Qt::ElideRight, colour, font);
    shown->setAttribute(Qt::WA_TransparentForMouseEvents);
    shown->setObjectName(name);
    return shown;
}

// A text of the card that takes no focus stands where the focused rows'
// texts do.
void indent(QLabel &text)
{
    text.setContentsMargins(FocusRing::clearance, 0, FocusRing::clearance, 0);
}

} // namespace

GitCommitRow::GitCommitRow(std::filesystem::path root, WorkspaceGit::Commit commit, WorkspaceGitModel::Operations git,
                           Clock &clock, QWidget *parent)
    : RoundedFill(QuorlTheme::card, 9, parent), m_root(std::move(root)), m_commit(std::move(commit)),
      m_git(std::move(git)), m_clock(clock)
{
    setObjectName(QStringLiteral("commit:") + QString::fromStdString(m_commit.id));
    // The header and the file rows take the keyboard's focus, whose ring
    // runs along their inner edge: they keep its clearance around what
    // they show, and the card's margin is that much less, so that their
    // text stands where the rest of the card's does.
    auto *column = new QVBoxLayout(this);
    const int margin = 14 - FocusRing::clearance;
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(8);
    m_details = column;
    redraw();
}

GitCommitRow::~GitCommitRow() = default;

const char *const GitCommitRow::bodyCutNote = "Only the first 10,000 characters of this message are shown.";

void GitCommitRow::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    redraw();
    if (m_expanded)
        load();
}

std::string GitCommitRow::dateText(const std::string &iso, const QTimeZone &zone)
{
    const QDateTime when = QDateTime::fromString(QString::fromStdString(iso), Qt::ISODate);
    if (!when.isValid())
        return iso;
    // Git keeps any date, but a time point counts nanoseconds from 1970 in
    // 64 bits, about 292 years either way: a date past that would wrap round
    // into another one, so it reads as git wrote it.
    const std::chrono::milliseconds since(when.toMSecsSinceEpoch());
    const auto reach = std::chrono::duration_cast<std::chrono::milliseconds>(Date::max().time_since_epoch());
    if (since > reach || since < -reach)
        return iso;
    const Date date{since};
    return WorkFormat::date(date, zone) + " " + WorkFormat::clock(date, zone);
}

void GitCommitRow::copyID()
{
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(m_commit.id));
}

void GitCommitRow::openPatch(const WorkspaceGit::CommitFile &file)
{
    if (m_sheet)
        m_sheet->reject();
    QDialog *sheet = sheetDialog(this, QStringLiteral("patchSheet"), [&](std::function<void()> close) {
        return new GitPatchView(m_root, GitPatchTarget{m_commit.id, file.path}, m_git, m_clock, std::move(close));
    });
    m_sheet = sheet;
    sheet->open();
}

GitPatchView *GitCommitRow::patchSheet() const
{
    return m_sheet ? m_sheet->findChild<GitPatchView *>() : nullptr;
}

void GitCommitRow::load()
{
    auto read = [](QPointer<GitCommitRow> self, QCoro::Task<std::vector<WorkspaceGit::CommitFile>> reading)
        -> QCoro::Task<void> {
        try {
            std::vector<WorkspaceGit::CommitFile> files = co_await std::move(reading);
            if (!self)
                co_return;
            self->m_files = std::move(files);
        } catch (...) {
            if (!self)
                co_return;
            self->m_error = errorDescription(std::current_exception());
        }
        self->redraw();
    };
    startDetached(read(QPointer<GitCommitRow>(this), m_git.files(m_root, m_commit)));
}

QWidget *GitCommitRow::fileRows(const std::vector<WorkspaceGit::CommitFile> &files)
{
    // The rows go into a list not shown yet, which then shows them all
    // at once: each row shown on its own in the card laid the card out
    // with every row before it again, seconds for thousands of files.
    auto *list = new QWidget(this);
    list->setObjectName(QStringLiteral("files"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(m_details->spacing());
    for (const WorkspaceGit::CommitFile &file : files) {
        auto *row = labelledButton(list);
        row->setObjectName(QStringLiteral("file:") + QString::fromStdString(file.path));
        auto *fileLine = new QHBoxLayout(row);
        fileLine->setContentsMargins(FocusRing::clearance, 3, FocusRing::clearance, 3);
        const std::string name = file.oldPath ? *file.oldPath + " → " + file.path : file.path;
        // Run from the keyboard as the commit's header and the change rows are.
        announceAsRow(*row, QString::fromStdString(name), [this, file] { openPatch(file); });
        auto *nameText = new GitPathText(QString::fromStdString(name), QuorlTheme::ink, QuorlTheme::font(12));
        nameText->setAttribute(Qt::WA_TransparentForMouseEvents);
        fileLine->addWidget(nameText, 1);
        const QString added = file.added ? QStringLiteral("+") + QString::number(*file.added) : QStringLiteral("Binary");
        QLabel *plus = transparent(GitViewParts::text(added, GitViewParts::greenText, QuorlTheme::font(12)));
        plus->setWordWrap(false);
        fileLine->addWidget(plus);
        const QString removed = file.removed ? QStringLiteral("−") + QString::number(*file.removed) : QString();
        QLabel *minus = transparent(GitViewParts::text(removed, GitViewParts::redText, QuorlTheme::font(12)));
        minus->setWordWrap(false);
        fileLine->addWidget(minus);
        connect(row, &QPushButton::clicked, this, [this, file] { openPatch(file); });
        rows->addWidget(row);
    }
    return list;
}

void GitCommitRow::redraw()
{
    // The header made anew keeps the keyboard's focus that the old one had.
    const bool focused = m_header && m_header->hasFocus();
    emptyLayoutLater(*m_details);
    auto *header = labelledButton(this);
    header->setObjectName(QStringLiteral("header"));
    const std::string byline = m_commit.author + " · " + dateText(m_commit.date);
    announceAsRow(*header, QString::fromStdString(m_commit.subject + ", " + byline),
                  [this] { setExpanded(!m_expanded); });
    m_header = header;
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(FocusRing::clearance, FocusRing::clearance, FocusRing::clearance, FocusRing::clearance);
    line->setSpacing(8);
    auto *chevron = new SymbolView(m_expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 12,
                                   QuorlTheme::muted, header);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(chevron, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(5);
    // A subject is git's first paragraph, which may be a whole message:
    // it stays within the card, cut short after a few lines.
    names->addWidget(headerText(m_commit.subject, subjectLines, QuorlTheme::ink, QuorlTheme::font(15, QFont::DemiBold),
                                QStringLiteral("subject")));
    names->addWidget(headerText(byline, bylineLines, QuorlTheme::muted, QuorlTheme::font(11), QStringLiteral("byline")));
    if (!m_commit.refs.empty())
        names->addWidget(
            headerText(m_commit.refs, bylineLines, GitViewParts::blueText, QuorlTheme::font(11), QStringLiteral("refs")));
    line->addLayout(names, 1);
    QLabel *shortID = transparent(GitViewParts::text(QString::fromStdString(m_commit.id.substr(0, 8)), QuorlTheme::muted,
                                                     QuorlTheme::font(12, QFont::Normal, true)));
    shortID->setWordWrap(false);
    line->addWidget(shortID, 0, Qt::AlignTop);
    connect(header, &QPushButton::clicked, this, [this] { setExpanded(!m_expanded); });
    m_details->addWidget(header);
    if (focused)
        header->setFocus(Qt::OtherFocusReason);
    if (!m_expanded)
        return;

    if (!m_commit.body.empty()) {
        const QString whole = QString::fromStdString(m_commit.body);
        QLabel *body = GitViewParts::text(shownBody(whole), QuorlTheme::ink, QuorlTheme::font(13));
        body->setObjectName(QStringLiteral("body"));
        indent(*body);
        body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_details->addWidget(body);
        if (body->text().size() < whole.size()) {
            QLabel *cut = GitViewParts::text(QString::fromUtf8(bodyCutNote), QuorlTheme::muted, QuorlTheme::font(12));
            cut->setObjectName(QStringLiteral("bodyCut"));
            indent(*cut);
            m_details->addWidget(cut);
        }
    }
    auto *idLine = new QHBoxLayout;
    idLine->setContentsMargins(FocusRing::clearance, 0, FocusRing::clearance, 0);
    QLabel *fullID = GitViewParts::text(QString::fromStdString(m_commit.id), QuorlTheme::ink,
                                        QuorlTheme::font(11, QFont::Normal, true));
    fullID->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    fullID->setWordWrap(false);
    idLine->addWidget(fullID);
    idLine->addStretch(1);
    auto *copy = inVerdictLook(new QPushButton(QStringLiteral("Copy ID")));
    copy->setObjectName(QStringLiteral("copyID"));
    copy->setFont(QuorlTheme::font(11));
    connect(copy, &QPushButton::clicked, this, [this] { copyID(); });
    idLine->addWidget(copy);
    m_details->addLayout(idLine);

    if (m_commit.merge()) {
        QLabel *merge = GitViewParts::text(QStringLiteral("Merge commit · no single-parent file diff"), QuorlTheme::muted,
                                           QuorlTheme::font(13));
        merge->setObjectName(QStringLiteral("mergeNote"));
        indent(*merge);
        m_details->addWidget(merge);
    } else if (m_files) {
        // An empty list shows nothing, not even the stack's spacing.
        if (!m_files->empty())
            m_details->addWidget(fileRows(*m_files));
    } else if (m_error) {
        QLabel *error = GitViewParts::text(QString::fromStdString(*m_error), GitViewParts::redText, QuorlTheme::font(12));
        error->setObjectName(QStringLiteral("filesError"));
        indent(*error);
        m_details->addWidget(error);
    } else {
        m_details->addWidget(GitViewParts::progress(), 0, Qt::AlignLeft);
    }
}

} // namespace quorl
