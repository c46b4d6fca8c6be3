#include "lifecycle/pages/git/git_changes_column.h"

#include "app/detached_task.h"
#include "lifecycle/pages/git/git_path_text.h"
#include "lifecycle/pages/git/git_view_parts.h"
#include "lifecycle/pages/git/project_git_change.h"
#include "record/vocabulary/text_trimming.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/text/symbol_view.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorl {
namespace {

QWidget *symbolLine(const QString &symbol, const QString &text, ThemeColour colour, const QFont &font)
{
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new SymbolView(symbol, font.pointSizeF(), colour), 0, Qt::AlignTop);
    row->addWidget(GitViewParts::text(text, colour, font), 1);
    return line;
}

// The staged side names a change unless git shows nothing staged for it.
bool stagedSide(const std::string &code)
{
    return code.empty() || code.front() != ' ';
}

} // namespace

GitChangesColumn::GitChangesColumn(std::shared_ptr<WorkspaceGitModel> model,
                                   std::function<void(WorkspaceGit::Change)> review, QWidget *parent)
    : QWidget(parent), m_model(std::move(model)), m_review(std::move(review))
{
    setObjectName(QStringLiteral("gitChanges"));
    setMinimumWidth(350);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *listArea = new QWidget;
    m_list = new QVBoxLayout(listArea);
    m_list->setContentsMargins(20, 20, 20, 20);
    m_list->setSpacing(16);
    column->addWidget(GitViewParts::scrollArea(listArea), 1);
    column->addWidget(GitViewParts::divider());

    auto *composer = new QVBoxLayout;
    composer->setContentsMargins(16, 16, 16, 16);
    composer->setSpacing(10);
    auto *countLine = new QHBoxLayout;
    m_count = GitViewParts::text(QString(), QuorlTheme::muted, QuorlTheme::font(13));
    m_count->setObjectName(QStringLiteral("selectedCount"));
    countLine->addWidget(m_count, 1);
    auto *reset = new QPushButton(QStringLiteral("Select Quorl changes"));
    reset->setObjectName(QStringLiteral("selectQuorlChanges"));
    reset->setFont(QuorlTheme::font(11));
    connect(reset, &QPushButton::clicked, this, [this] {
        m_model->setSelection(std::nullopt);
        m_model->setTypedMessage(std::nullopt);
    });
    countLine->addWidget(reset);
    composer->addLayout(countLine);

    auto *editorFrame = new GitViewParts::RoundedFill(QuorlTheme::card, 8, nullptr, true);
    auto *inside = new QVBoxLayout(editorFrame);
    inside->setContentsMargins(6, 6, 6, 6);
    m_editor = new QPlainTextEdit;
    m_editor->setObjectName(QStringLiteral("commitMessage"));
    m_editor->setAccessibleName(QStringLiteral("Commit message"));
    m_editor->setFont(QuorlTheme::font(14));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setTabChangesFocus(true);
    inside->addWidget(m_editor);
    editorFrame->setFixedHeight(70);
    // Every edit of the person's is their message from then on, also an
    // empty one; the redraw's own setting of the text is not an edit.
    connect(m_editor, &QPlainTextEdit::textChanged, this,
            [this] { m_model->setTypedMessage(m_editor->toPlainText().toStdString()); });
    composer->addWidget(editorFrame);

    auto *submitLine = new QHBoxLayout;
    submitLine->addWidget(GitViewParts::text(QStringLiteral("Whole files · local commit"), QuorlTheme::muted,
                                             QuorlTheme::font(12)),
                          1);
    m_reviewButton = new QPushButton(QStringLiteral("Review && commit…"));
    m_reviewButton->setObjectName(QStringLiteral("reviewAndCommit"));
    m_reviewButton->setIcon(GitViewParts::symbolIcon(QStringLiteral("checkmark"), 13, *this));
    m_reviewButton->setToolTip(QStringLiteral("Ctrl+Return"));
    connect(m_reviewButton, &QPushButton::clicked, this, [this] { startReview(); });
    submitLine->addWidget(m_reviewButton);
    composer->addLayout(submitLine);
    column->addLayout(composer);
    redraw();
}

GitChangesColumn::~GitChangesColumn() = default;

bool GitChangesColumn::reviewOffered() const
{
    return !m_model->busy() && !m_model->selected().empty()
           && !trimmedOfWhitespaceAndLineBreaks(m_model->message()).empty();
}

void GitChangesColumn::startReview()
{
    if (reviewOffered())
        startDetached(m_model->prepare());
}

QString GitChangesColumn::selectedCount(std::size_t files)
{
    return QString::number(files) + (files == 1 ? QStringLiteral(" file selected") : QStringLiteral(" files selected"));
}

void GitChangesColumn::redraw()
{
    redrawList();
    m_count->setText(selectedCount(m_model->selected().size()));
    const QString message = QString::fromStdString(m_model->message());
    if (m_editor->toPlainText() != message) {
        const QSignalBlocker quiet(m_editor);
        m_editor->setPlainText(message);
    }
    m_reviewButton->setEnabled(reviewOffered());
}

void GitChangesColumn::redrawList()
{
    // Most redraws (a refresh starting and ending, a typed letter) leave
    // the list as it was; a tree with thousands of changes is not built
    // again for them.
    Drawn now{m_model->snapshot(), m_model->selected(), m_model->busy()};
    if (m_drawn && *m_drawn == now)
        return;
    m_drawn = std::move(now);
    emptyLayoutLater(*m_list);
    const std::optional<WorkspaceGit::Snapshot> &snapshot = m_model->snapshot();
    if (snapshot) {
        if (!snapshot->ignored.empty()) {
            QStringList ignored;
            for (const std::string &path : snapshot->ignored)
                ignored << QString::fromStdString(path);
            QWidget *line = symbolLine(QStringLiteral("exclamationmark.triangle"),
                                       QStringLiteral("Ignored by Git: ") + ignored.join(QStringLiteral(", ")),
                                       GitViewParts::orangeText, QuorlTheme::font(12));
            line->setObjectName(QStringLiteral("ignored"));
            m_list->addWidget(line);
        }
        if (snapshot->changes.empty()) {
            QWidget *clean = symbolLine(QStringLiteral("checkmark.circle"), QStringLiteral("Working tree clean"),
                                        QuorlTheme::muted, QuorlTheme::font(13));
            clean->setObjectName(QStringLiteral("clean"));
            clean->setContentsMargins(0, 30, 0, 30);
            m_list->addWidget(clean);
        }
        for (const WorkspaceGit::Category &category : snapshot->categories) {
            std::vector<WorkspaceGit::Change> inside;
            for (const WorkspaceGit::Change &change : snapshot->changes)
                if (category.holds(change.path))
                    inside.push_back(change);
            if (!inside.empty())
                addGroup(QString::fromStdString(category.title), inside);
        }
        const std::set<std::string> quorl = m_model->quorlPaths();
        std::vector<WorkspaceGit::Change> others;
        for (const WorkspaceGit::Change &change : snapshot->changes)
            if (!quorl.contains(change.path))
                others.push_back(change);
        if (!others.empty())
            addGroup(QStringLiteral("Other changes"), others);
    }
    m_list->addStretch(1);
}

void GitChangesColumn::addGroup(const QString &title, const std::vector<WorkspaceGit::Change> &changes)
{
    auto *group = new QWidget;
    group->setObjectName(QStringLiteral("group:") + title);
    auto *stack = new QVBoxLayout(group);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(9);
    const std::set<std::string> selected = m_model->selected();
    std::vector<std::string> paths;
    for (const WorkspaceGit::Change &change : changes)
        paths.push_back(change.path);
    const bool allChosen = !selected.empty() && std::all_of(paths.begin(), paths.end(), [&selected](const auto &path) {
        return selected.contains(path);
    });

    auto *header = new QHBoxLayout;
    auto *box = new QCheckBox(title);
    box->setObjectName(QStringLiteral("groupBox"));
    box->setFont(QuorlTheme::font(16, QFont::DemiBold));
    box->setChecked(allChosen);
    std::weak_ptr<WorkspaceGitModel> weak = m_model;
    connect(box, &QCheckBox::clicked, this, [weak, paths] {
        if (auto model = weak.lock())
            model->toggle(paths);
    });
    header->addWidget(box);
    header->addWidget(GitViewParts::text(QString::number(changes.size()), QuorlTheme::muted, QuorlTheme::font(13)));
    header->addStretch(1);
    stack->addLayout(header);

    // Drawn once for every row: a long list would draw the symbol thousands
    // of times.
    const QIcon reviewIcon = GitViewParts::symbolIcon(QStringLiteral("doc.text.magnifyingglass"), 14, *this);
    for (const WorkspaceGit::Change &change : changes) {
        auto *row = new GitViewParts::RoundedFill(QuorlTheme::card, 6);
        row->setObjectName(QStringLiteral("change:") + QString::fromStdString(change.path));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(8, 8, 8, 8);
        auto *fileBox = new QCheckBox;
        fileBox->setObjectName(QStringLiteral("fileBox"));
        fileBox->setChecked(selected.contains(change.path));
        fileBox->setEnabled(!m_model->busy());
        fileBox->setAccessibleName(QString::fromStdString(change.path));
        connect(fileBox, &QCheckBox::clicked, this, [weak, path = change.path] {
            if (auto model = weak.lock())
                model->toggle({path});
        });
        line->addWidget(fileBox);
        auto *path = new GitPathText(QString::fromStdString(change.path), QuorlTheme::ink, QuorlTheme::font(13));
        path->setObjectName(QStringLiteral("path"));
        line->addWidget(path, 1);
        const ProjectGitChange side{change.path, change.code, stagedSide(change.code)};
        QLabel *label = GitViewParts::text(QString::fromStdString(side.label()),
                                           change.conflict() ? GitViewParts::redText : QuorlTheme::muted,
                                           QuorlTheme::font(11));
        label->setObjectName(QStringLiteral("status"));
        label->setWordWrap(false);
        line->addWidget(label);
        auto *open = new QToolButton;
        open->setObjectName(QStringLiteral("reviewChange"));
        open->setAutoRaise(true);
        open->setIcon(reviewIcon);
        const QString help = QStringLiteral("Review ") + QString::fromStdString(change.path);
        open->setToolTip(help);
        open->setAccessibleName(help);
        connect(open, &QToolButton::clicked, this, [this, change] {
            if (m_review)
                m_review(change);
        });
        line->addWidget(open);
        stack->addWidget(row);
    }
    m_list->addWidget(group);
}

} // namespace quorl
