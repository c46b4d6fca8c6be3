#include "lifecycle/pages/governance/governance_matching_files.h"

#include "app/detached_task.h"
#include "core/quorl_error.h"
#include "lifecycle/pages/git/git_view_parts.h"
#include "lifecycle/pages/governance/governance_sheet_parts.h"
#include "platform/desktop/document_opener.h"
#include "platform/desktop/file_reveal.h"
#include "platform/desktop/local_file_url.h"
#include "widgets/buttons/button_looks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace quorl {
namespace {

enum MatchingArea { matchingLoading, matchingPlaceholder, matchingList, matchingError };

// Rows are made a batch at a time as the list nears its end, so a scan of
// many thousand files opens at once.
constexpr int matchingRowBatch = 100;

QPushButton *matchingRowButton(const QString &title, const QString &name)
{
    auto *button = new QPushButton(title);
    button->setObjectName(name);
    (new LifecycleParts::ButtonLook(LifecycleParts::ButtonLook::Size::small, false))->apply(*button);
    return button;
}

} // namespace

GovernanceMatchingFiles::GovernanceMatchingFiles(std::filesystem::path project, GovernanceItem item,
                                                 GovernanceMatcherSetup matcher, DocumentOpener &documents,
                                                 std::shared_ptr<FileReveal> reveal, std::function<void()> close,
                                                 QWidget *parent)
    : GitSheet(std::move(close), parent), m_project(std::move(project)), m_item(std::move(item)),
      m_documents(documents), m_reveal(std::move(reveal))
{
    setObjectName(QStringLiteral("governanceMatchingFiles"));
    setFixedSize(760, 570);
    QVBoxLayout *column = GovernanceSheetParts::column(*this, QStringLiteral("Matching files"), 16);
    QLabel *name = GitViewParts::text(QString::fromStdString(m_item.name), QuorlTheme::ink,
                                      QuorlTheme::font(16, QFont::DemiBold));
    name->setObjectName(QStringLiteral("name"));
    column->addWidget(name);
    column->addWidget(GitViewParts::text(
        QStringLiteral("Files matching the saved globs, using Quorl's project exclusions and monorepo matching rules. "
                       "This shows applicability; it does not run a compliance check."),
        QuorlTheme::muted, QuorlTheme::font(13)));

    m_content = new QStackedLayout;
    column->addLayout(m_content, 1);
    m_content->insertWidget(matchingLoading, GovernanceSheetParts::loading());
    m_content->insertWidget(matchingPlaceholder,
                            GitViewParts::emptyState(QStringLiteral("No file globs"), QStringLiteral("scope"),
                                                     QStringLiteral("Edit the matching criteria to identify "
                                                                    "applicable files.")));
    auto *listed = new QWidget;
    auto *listedColumn = new QVBoxLayout(listed);
    listedColumn->setContentsMargins(0, 0, 0, 0);
    listedColumn->setSpacing(8);
    m_count = GitViewParts::text(QString(), QuorlTheme::muted, QuorlTheme::font(13));
    m_count->setObjectName(QStringLiteral("count"));
    listedColumn->addWidget(m_count);
    m_problemsText = GovernanceSheetParts::failure(QStringLiteral("globProblems"));
    m_problemsText->setWordWrap(true);
    m_problemsText->hide();
    listedColumn->addWidget(m_problemsText);
    auto *rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    m_rows->addStretch(1);
    m_scroll = static_cast<QScrollArea *>(GitViewParts::scrollArea(rows));
    m_scroll->setObjectName(QStringLiteral("matchingList"));
    listedColumn->addWidget(m_scroll, 1);
    m_content->insertWidget(matchingList, listed);
    m_errorText = GovernanceSheetParts::failure(QStringLiteral("matchingError"));
    m_content->insertWidget(matchingError, m_errorText);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= m_scroll->verticalScrollBar()->maximum() - m_scroll->verticalScrollBar()->pageStep())
            addRows();
    });

    // An item without globs applies to no file: the matcher is not asked.
    if (m_item.globs.empty()) {
        m_paths.emplace();
        m_content->setCurrentIndex(matchingPlaceholder);
        return;
    }
    m_content->setCurrentIndex(matchingLoading);
    auto scanning = [](QPointer<GovernanceMatchingFiles> self, QCoro::Task<GovernanceScan> scan) -> QCoro::Task<void> {
        std::optional<GovernanceScan> scanned;
        std::optional<std::string> error;
        try {
            scanned = co_await std::move(scan);
        } catch (...) {
            error = errorDescription(std::current_exception());
        }
        // A sheet dismissed meanwhile drops the answer; the scan's child
        // has run to its end or its time limit.
        if (self)
            self->finishScan(std::move(scanned), std::move(error));
    };
    auto scan = GovernanceMatcher::scan(std::move(matcher), m_project, m_item.globs);
    startDetached(scanning(QPointer<GovernanceMatchingFiles>(this), std::move(scan)));
}

GovernanceMatchingFiles::~GovernanceMatchingFiles() = default;

void GovernanceMatchingFiles::open(const std::string &path)
{
    m_documents.openInProject(m_project / path, m_project);
}

void GovernanceMatchingFiles::reveal(const std::string &path)
{
    if (m_reveal)
        m_reveal->reveal(localFileURL(m_project / path));
}

void GovernanceMatchingFiles::finishScan(std::optional<GovernanceScan> scanned, std::optional<std::string> error)
{
    m_error = std::move(error);
    if (m_error) {
        m_errorText->setText(QString::fromStdString(*m_error));
        m_content->setCurrentIndex(matchingError);
        return;
    }
    m_paths = std::move(scanned->paths);
    m_problems = std::move(scanned->problems);
    QStringList sentences;
    for (const std::string &problem : m_problems)
        sentences.append(QString::fromStdString(problem));
    m_problemsText->setText(sentences.join(u'\n'));
    m_problemsText->setVisible(!m_problems.empty());
    showList();
}

void GovernanceMatchingFiles::showList()
{
    m_count->setText(QStringLiteral("%1 matching files").arg(m_paths->size()));
    m_content->setCurrentIndex(matchingList);
    addRows();
}

void GovernanceMatchingFiles::addRows()
{
    if (!m_paths)
        return;
    const int end = std::min<int>(int(m_paths->size()), m_shownRows + matchingRowBatch);
    for (; m_shownRows < end; ++m_shownRows) {
        const std::string path = (*m_paths)[std::size_t(m_shownRows)];
        auto *row = new QWidget;
        row->setObjectName(QString::fromStdString(path));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(8);
        QLabel *text = GitViewParts::text(QString::fromStdString(path), QuorlTheme::ink,
                                          QuorlTheme::font(13, QFont::Normal, true));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setObjectName(QStringLiteral("path"));
        line->addWidget(text, 1);
        QPushButton *open = matchingRowButton(QStringLiteral("Open"), QStringLiteral("open"));
        connect(open, &QPushButton::clicked, this, [this, path] { this->open(path); });
        line->addWidget(open);
        QPushButton *reveal = matchingRowButton(QStringLiteral("Reveal"), QStringLiteral("reveal"));
        connect(reveal, &QPushButton::clicked, this, [this, path] { this->reveal(path); });
        line->addWidget(reveal);
        // Before the stretch that keeps the rows at the top.
        m_rows->insertWidget(m_rows->count() - 1, row);
    }
}

} // namespace quorl
