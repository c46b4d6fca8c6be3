#include "lifecycle/pages/git/git_changes_column.h"

#include "app/detached_task.h"
#include "core/processes/background_work.h"
#include "core/processes/freed_in_background.h"
#include "core/text/visible_path.h"
#include "lifecycle/pages/git/git_path_text.h"
#include "lifecycle/pages/git/git_view_parts.h"
#include "lifecycle/pages/git/project_git_change.h"
#include "record/vocabulary/text_trimming.h"
#include "widgets/layout/lazy_column.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/text/symbol_view.h"
#include "widgets/buttons/button_looks.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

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
    m_list = new LazyColumn(QMargins(20, 20, 20, 20));
    m_list->setObjectName(QStringLiteral("changeList"));
    column->addWidget(m_list, 1);
    column->addWidget(GitViewParts::divider());

    auto *composer = new QVBoxLayout;
    composer->setContentsMargins(16, 16, 16, 16);
    composer->setSpacing(10);
    auto *countLine = new QHBoxLayout;
    m_count = GitViewParts::text(QString(), QuorlTheme::muted, QuorlTheme::font(13));
    m_count->setObjectName(QStringLiteral("selectedCount"));
    countLine->addWidget(m_count, 1);
    // Small, in the line of the count it resets.
    auto *reset = new QPushButton(QStringLiteral("Select Quorl changes"));
    (new LifecycleParts::ButtonLook(LifecycleParts::ButtonLook::Size::small, false))->apply(*reset);
    reset->setObjectName(QStringLiteral("selectQuorlChanges"));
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
    setAssistiveName(*m_editor, QStringLiteral("Commit message"));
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
    m_reviewButton = inVerdictLook(new QPushButton(QStringLiteral("Review && commit…")), VerdictButtonStyle::Style::primary);
    m_reviewButton->setObjectName(QStringLiteral("reviewAndCommit"));
    m_reviewButton->setIcon(GitViewParts::symbolIcon(QStringLiteral("checkmark"), 13, *this));
    m_reviewButton->setToolTip(QStringLiteral("Ctrl+Return"));
    connect(m_reviewButton, &QPushButton::clicked, this, [this] { startReview(); });
    submitLine->addWidget(m_reviewButton);
    composer->addLayout(submitLine);
    column->addLayout(composer);

    m_reviewIcon = GitViewParts::symbolIcon(QStringLiteral("doc.text.magnifyingglass"), 14, *this);
    // Rows not made yet count with the height of a one-line row and of a
    // header, measured once on a sample of one group of one change.
    auto one = std::make_shared<WorkspaceGit::Snapshot>();
    one->changes.push_back({"a", " M", std::nullopt});
    auto grouping = std::make_shared<const WorkspaceGit::Grouping>(WorkspaceGit::Grouping::of(*one));
    const auto sample = std::make_shared<const GitChangeList>(GitChangeList::make(
        {std::move(one), std::move(grouping), std::make_shared<const std::set<std::string>>(), false}));
    const std::unique_ptr<QWidget> group(makeRow(sample, sample->row(0)));
    const std::unique_ptr<QWidget> change(makeRow(sample, sample->row(1)));
    m_estimated = {group->sizeHint().height(), change->sizeHint().height()};
    redraw();
}

GitChangesColumn::~GitChangesColumn() = default;

bool GitChangesColumn::reviewOffered() const
{
    return reviewOffered(m_model->selected(), m_model->message());
}

bool GitChangesColumn::reviewOffered(const std::set<std::string> &selected, const std::string &message) const
{
    return !m_model->busy() && !selected.empty() && !trimmedOfWhitespaceAndLineBreaks(message).empty();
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
    const std::set<std::string> &selected = m_model->selected();
    redrawList();
    m_count->setText(selectedCount(selected.size()));
    const std::string message = m_model->message();
    const QString shown = QString::fromStdString(message);
    if (m_editor->toPlainText() != shown) {
        const QSignalBlocker quiet(m_editor);
        m_editor->setPlainText(shown);
    }
    m_reviewButton->setEnabled(reviewOffered(selected, message));
}

void GitChangesColumn::redrawList()
{
    const GitChangeList::Source source{m_model->snapshot(), m_model->grouping(), m_model->sharedSelected(),
                                       m_model->busy()};
    // Most redraws (a refresh starting and ending, a typed letter) leave
    // the list as it was or as it is being made; it is not made again for
    // them.
    if (!source.snapshot || source == m_asked)
        return;
    m_asked = source;
    // A list asked for earlier but made later than this one is not shown.
    const std::uint64_t generation = ++m_generation;
    const Heights heights = m_estimated;
    if (source.snapshot->changes.size() < WorkspaceGitModel::offThreadChanges) {
        GitChangeList list = GitChangeList::make(source);
        LazyExtents extents = GitChangesColumn::extents(list, heights);
        show(sharedFreedInBackground(std::move(list)), std::move(extents));
        return;
    }
    auto making = [](QPointer<GitChangesColumn> column, std::uint64_t generation, GitChangeList::Source source,
                     Heights heights) -> QCoro::Task<void> {
        struct Made {
            GitChangeList list;
            LazyExtents extents;
        };
        auto made = std::make_shared<Made>();
        auto building = runInBackground([made, source, heights] {
            made->list = GitChangeList::make(source);
            made->extents = GitChangesColumn::extents(made->list, heights);
        });
        co_await std::move(building);
        // Shared so that the list is freed off the main thread, also when
        // the page went while it was being made.
        const std::shared_ptr<const GitChangeList> list = sharedFreedInBackground(std::move(made->list));
        if (column && column->m_generation == generation)
            column->show(list, std::move(made->extents));
    };
    startDetached(making(QPointer<GitChangesColumn>(this), generation, source, heights));
}

LazyExtents GitChangesColumn::extents(const GitChangeList &list, Heights heights)
{
    // Lines and headers stand 16 points apart, a group's files 9 below its
    // header and each other.
    std::vector<int> estimates(list.count(), heights.group);
    std::vector<int> gaps(list.count(), 16);
    for (std::size_t group = 0; group < list.groups.size(); ++group) {
        const auto files = std::ptrdiff_t(list.start(group) + 1);
        const auto end = files + std::ptrdiff_t(list.groups[group].changes.size());
        std::fill(estimates.begin() + files, estimates.begin() + end, heights.change);
        std::fill(gaps.begin() + files, gaps.begin() + end, 9);
    }
    return LazyExtents(std::move(estimates), std::move(gaps));
}

void GitChangesColumn::show(std::shared_ptr<const GitChangeList> shown, LazyExtents extents)
{
    LazyColumn::Rows rows;
    rows.extents = std::move(extents);
    rows.key = [shown](int index) {
        const GitChangeList::Row row = shown->row(std::size_t(index));
        switch (row.kind) {
        case GitChangeList::Row::Kind::ignored: {
            std::string key = "ignored";
            for (const std::string &path : shown->source.snapshot->ignored)
                key += "\n" + path;
            return key;
        }
        case GitChangeList::Row::Kind::clean:
            return std::string("clean");
        case GitChangeList::Row::Kind::group: {
            const GitChangeList::Group &group = shown->groups[row.group];
            return "group\n" + group.title + "\n" + std::to_string(group.changes.size()) + (group.chosen ? "+" : "-");
        }
        case GitChangeList::Row::Kind::change:
            break;
        }
        const WorkspaceGit::Change &change = shown->change(row);
        return "change\n" + std::to_string(row.group) + "\n" + change.path + "\n" + change.code + "\n"
               + change.oldPath.value_or("") + (shown->chosen(change) ? "+" : "-")
               + (shown->source.busy ? "+" : "-");
    };
    rows.make = [this, shown](int row) { return makeRow(shown, shown->row(std::size_t(row))); };
    m_list->setRows(std::move(rows));
}

QWidget *GitChangesColumn::makeRow(const std::shared_ptr<const GitChangeList> &shown,
                                   const GitChangeList::Row &row) const
{
    switch (row.kind) {
    case GitChangeList::Row::Kind::ignored: {
        QStringList ignored;
        for (const std::string &path : shown->source.snapshot->ignored)
            ignored << visiblePath(QString::fromStdString(path));
        QWidget *line = symbolLine(QStringLiteral("exclamationmark.triangle"),
                                   QStringLiteral("Ignored by Git: ") + ignored.join(QStringLiteral(", ")),
                                   GitViewParts::orangeText, QuorlTheme::font(12));
        line->setObjectName(QStringLiteral("ignored"));
        return line;
    }
    case GitChangeList::Row::Kind::clean: {
        QWidget *clean = symbolLine(QStringLiteral("checkmark.circle"), QStringLiteral("Working tree clean"),
                                    QuorlTheme::muted, QuorlTheme::font(13));
        clean->setObjectName(QStringLiteral("clean"));
        clean->setContentsMargins(0, 30, 0, 30);
        return clean;
    }
    case GitChangeList::Row::Kind::group:
        return makeGroup(shown, row.group);
    case GitChangeList::Row::Kind::change:
        break;
    }
    return makeChange(*shown, shown->change(row));
}

QWidget *GitChangesColumn::makeGroup(const std::shared_ptr<const GitChangeList> &shown, std::size_t index) const
{
    const GitChangeList::Group &group = shown->groups[index];
    const QString title = QString::fromStdString(group.title);
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("group:") + title);
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    auto *box = new QCheckBox(title);
    box->setObjectName(QStringLiteral("groupBox"));
    box->setFont(QuorlTheme::font(16, QFont::DemiBold));
    box->setChecked(group.chosen);
    std::weak_ptr<WorkspaceGitModel> weak = m_model;
    // The paths of a group of a hundred thousand files are gathered only
    // when its box is pressed.
    connect(box, &QCheckBox::clicked, header, [weak, shown, index] {
        if (auto model = weak.lock())
            model->toggle(shown->paths(shown->groups[index]));
    });
    line->addWidget(box);
    line->addWidget(GitViewParts::text(QString::number(group.changes.size()), QuorlTheme::muted, QuorlTheme::font(13)));
    line->addStretch(1);
    return header;
}

QWidget *GitChangesColumn::makeChange(const GitChangeList &shown, const WorkspaceGit::Change &change) const
{
    auto *row = new GitViewParts::RoundedFill(QuorlTheme::card, 6);
    row->setObjectName(QStringLiteral("change:") + QString::fromStdString(change.path));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(8, 8, 8, 8);
    auto *fileBox = new QCheckBox(row);
    fileBox->setObjectName(QStringLiteral("fileBox"));
    fileBox->setChecked(shown.chosen(change));
    fileBox->setEnabled(!shown.source.busy);
    setAssistiveName(*fileBox, QString::fromStdString(change.path));
    const ProjectGitChange side{change.path, change.code, stagedSide(change.code)};
    // The row is the list item the keyboard stops at; Space or Return
    // ticks its box, so the box itself takes no second stop.
    announceAsRow(*row, QString::fromStdString(change.path + ", " + side.label()), [fileBox] {
        if (fileBox->isEnabled())
            fileBox->click();
    });
    fileBox->setFocusPolicy(Qt::NoFocus);
    std::weak_ptr<WorkspaceGitModel> weak = m_model;
    connect(fileBox, &QCheckBox::clicked, row, [weak, path = change.path] {
        if (auto model = weak.lock())
            model->toggle({path});
    });
    line->addWidget(fileBox);
    auto *path = new GitPathText(QString::fromStdString(change.path), QuorlTheme::ink, QuorlTheme::font(13));
    path->setObjectName(QStringLiteral("path"));
    line->addWidget(path, 1);
    QLabel *label = GitViewParts::text(QString::fromStdString(side.label()),
                                       change.conflict() ? GitViewParts::redText : QuorlTheme::muted,
                                       QuorlTheme::font(11));
    label->setObjectName(QStringLiteral("status"));
    label->setWordWrap(false);
    line->addWidget(label);
    auto *open = new QToolButton;
    open->setObjectName(QStringLiteral("reviewChange"));
    open->setAutoRaise(true);
    open->setIcon(m_reviewIcon);
    const QString name = QString::fromStdString(change.path);
    open->setToolTip(QStringLiteral("Review ") + visiblePath(name));
    setAssistiveName(*open, QStringLiteral("Review ") + name);
    connect(open, &QToolButton::clicked, row, [review = m_review, change] {
        if (review)
            review(change);
    });
    line->addWidget(open);
    return row;
}

} // namespace quorl
