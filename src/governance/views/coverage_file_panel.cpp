#include "governance/views/coverage_file_panel.h"

#include "core/text/visible_path.h"
#include "governance/views/coverage_page_parts.h"
#include "governance/views/coverage_tones.h"
#include "lifecycle/views/cards/lifecycle_chips.h"
#include "platform/desktop/document_opener.h"
#include "platform/desktop/file_reveal.h"
#include "platform/desktop/local_file_url.h"
#include "platform/theme/symbols.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"
#include "widgets/text/visible_path_label.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quorl {

namespace fs = std::filesystem;

namespace {

QString filePanelText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QPushButton *filePanelIconButton(const QString &symbol, const QString &help, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    // Drawn black: the button look tints it in its label colour.
    button->setIcon(QIcon(QPixmap::fromImage(drawSymbol(symbol, 11, Qt::black, 2.0))));
    button->setIconSize(QSize(11, 11));
    button->setToolTip(help);
    setAssistiveName(*button, name);
    (new IconButtonStyle)->apply(*button);
    return button;
}

QLabel *filePanelSymbol(const QString &symbol, ThemeColour tone, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(QPixmap::fromImage(drawSymbol(symbol, 11, tone.in(parent->palette()), 2.0)));
    return label;
}

} // namespace

QString CoverageFilePanel::displayName(const std::string &path)
{
    const QStringList pieces = QString::fromStdString(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString::fromStdString(path) : pieces.last();
}

const GovernanceItem *CoverageFilePanel::resolve(const std::vector<GovernanceItem> &items,
                                                 const std::string &identifier)
{
    for (const GovernanceItem &item : items)
        if (item.url.string() == identifier)
            return &item;
    return nullptr;
}

QString CoverageFilePanel::entryName(const std::vector<GovernanceItem> &items, const std::string &identifier)
{
    if (const GovernanceItem *item = resolve(items, identifier))
        return QString::fromStdString(item->name);
    return QString::fromStdString(fs::path(identifier).stem().string());
}

std::optional<fs::path> CoverageFilePanel::insideProject(const fs::path &project, const std::string &path)
{
    std::error_code error;
    const fs::path root = fs::canonical(project, error);
    if (error)
        return std::nullopt;
    const fs::path file = fs::canonical(root / path, error);
    const std::string prefix = root.string().ends_with('/') ? root.string() : root.string() + "/";
    if (error || !file.string().starts_with(prefix))
        return std::nullopt;
    return file;
}

CoverageFilePanel::CoverageFilePanel(fs::path project, CoverageFile file, std::vector<GovernanceItem> items,
                                     std::function<void()> close, Services services, QWidget *parent)
    : QWidget(parent), m_project(std::move(project)), m_file(std::move(file)), m_items(std::move(items)),
      m_close(std::move(close)), m_services(std::move(services))
{
    setObjectName(QStringLiteral("coverageFilePanel"));
    setFixedWidth(int(panelWidth + 0.5));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(19, 19, 19, 19);
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *names = new QVBoxLayout;
    names->setSpacing(3);
    // A name from the disk may hold a line feed, which drawn as is reads
    // as another file's name; it is drawn with its control pictures and
    // read out as it is.
    const QString fileName = displayName(m_file.path);
    auto *name = new ThemedLabel(visiblePath(fileName), LifecycleStyle::foreground,
                                 QuorlTheme::font(16.8, QFont::DemiBold), this);
    name->setObjectName(QStringLiteral("fileName"));
    setAssistiveName(*name, fileName);
    auto *path = new VisiblePathLabel(QString::fromStdString(m_file.path), LifecycleStyle::mutedForeground,
                                      QuorlTheme::font(11, QFont::Normal, true), this);
    path->setObjectName(QStringLiteral("filePath"));
    path->setWordWrap(true);
    names->addWidget(name);
    names->addWidget(path);
    header->addLayout(names, 1);
    QPushButton *closer = filePanelIconButton(QStringLiteral("xmark"), QStringLiteral("Close"),
                                              QStringLiteral("Close"), this);
    closer->setObjectName(QStringLiteral("closeButton"));
    connect(closer, &QPushButton::clicked, this, [this] {
        if (m_close)
            m_close();
    });
    header->addWidget(closer, 0, Qt::AlignTop);
    column->addLayout(header);

    const CoverageStatus status = m_file.status();
    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(10);
    auto *badge = new QHBoxLayout;
    badge->setSpacing(5);
    badge->addWidget(CoveragePageParts::statusDot(status, 8, this));
    auto *statusLabel = new ThemedLabel(filePanelText(coverageStatusLabel(status)), LifecycleStyle::foreground,
                                        QuorlTheme::font(14.4), this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    badge->addWidget(statusLabel);
    statusRow->addLayout(badge);
    auto *measures = new ThemedLabel(QStringLiteral("%1 lines \u00b7 %2")
                                         .arg(m_file.lines)
                                         .arg(QString::fromStdString(CoverageScan::size(m_file.bytes))),
                                     LifecycleStyle::mutedForeground, QuorlTheme::font(14.4), this);
    measures->setObjectName(QStringLiteral("measures"));
    statusRow->addWidget(measures);
    statusRow->addStretch(1);
    column->addLayout(statusRow);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    const std::pair<QString, void (CoverageFilePanel::*)()> actions[] = {
        {QStringLiteral("Open"), &CoverageFilePanel::openFile}, {QStringLiteral("Reveal"), &CoverageFilePanel::revealFile}};
    for (const auto &[title, action] : actions) {
        auto *button = new QPushButton(title, this);
        button->setObjectName(title.toLower() + QStringLiteral("Button"));
        (new LifecycleParts::ButtonLook(LifecycleParts::ButtonLook::Size::small, false))->apply(*button);
        connect(button, &QPushButton::clicked, this, action);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    m_problem = new ThemedLabel(QString(), LifecycleStyle::destructive, QuorlTheme::font(14.4), this);
    m_problem->setObjectName(QStringLiteral("panelProblem"));
    m_problem->setWordWrap(true);
    m_problem->hide();
    column->addWidget(m_problem);

    column->addWidget(governingList(QStringLiteral("Patterns"), m_file.patterns, GovernanceKind::patterns));
    column->addWidget(governingList(QStringLiteral("Principles"), m_file.principles, GovernanceKind::principles));
    column->addStretch(1);
}

QWidget *CoverageFilePanel::governingList(const QString &title, const std::vector<std::string> &ids,
                                          GovernanceKind kind)
{
    auto *list = new QWidget(this);
    list->setObjectName(title.toLower() + QStringLiteral("List"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);
    const bool patterns = kind == GovernanceKind::patterns;
    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(filePanelSymbol(patterns ? QStringLiteral("doc.text.magnifyingglass") : QStringLiteral("book.closed"),
                                       patterns ? LifecycleStyle::patternTone : LifecycleStyle::principleTone, list));
    heading->addWidget(new ThemedLabel(title, LifecycleStyle::foreground, QuorlTheme::font(14.4, QFont::DemiBold), list));
    auto *count = new ThemedLabel(QString::number(qulonglong(ids.size())), LifecycleStyle::mutedForeground,
                                  QuorlTheme::font(14.4), list);
    count->setObjectName(QStringLiteral("count"));
    heading->addWidget(count);
    heading->addStretch(1);
    column->addLayout(heading);
    if (ids.empty())
        column->addWidget(new ThemedLabel(QStringLiteral("None"), LifecycleStyle::mutedForeground,
                                          QuorlTheme::font(14.4), list));
    for (const std::string &id : ids) {
        auto *row = new QWidget(list);
        row->setObjectName(QStringLiteral("entry"));
        row->setProperty("identifier", QString::fromStdString(id));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new ThemedLabel(entryName(m_items, id), LifecycleStyle::foreground,
                                     QuorlTheme::font(15.6, QFont::Medium), row);
        name->setObjectName(QStringLiteral("entryName"));
        // One line, cut short with an ellipsis by the row's width.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        name->setMinimumWidth(40);
        texts->addWidget(name);
        const GovernanceItem *item = resolve(m_items, id);
        if (item && !item->folder.empty()) {
            auto *tag = new KindTag(QString::fromStdString(item->folder), row);
            tag->setObjectName(QStringLiteral("folderTag"));
            texts->addWidget(tag, 0, Qt::AlignLeft);
        }
        line->addLayout(texts, 1);
        if (item && m_services.matchingSheet) {
            QPushButton *scope = filePanelIconButton(
                QStringLiteral("scope"),
                QStringLiteral("Files this %1 applies to").arg(filePanelText(governanceKindSingular(kind))),
                QStringLiteral("Matching files"), row);
            scope->setObjectName(QStringLiteral("scopeButton"));
            const GovernanceItem chosen = *item;
            connect(scope, &QPushButton::clicked, this, [this, chosen] { showMatching(chosen); });
            line->addWidget(scope);
        }
        column->addWidget(row);
    }
    return list;
}

void CoverageFilePanel::openFile()
{
    // A folder on the way may have become a link to elsewhere since the scan.
    if (const std::optional<fs::path> file = insideProject(m_project, m_file.path)) {
        m_problem->hide();
        m_services.documents.openInProject(*file, m_project);
    } else {
        m_problem->setText(QStringLiteral("This file is no longer inside the project."));
        m_problem->show();
    }
}

void CoverageFilePanel::revealFile()
{
    if (const std::optional<fs::path> file = insideProject(m_project, m_file.path)) {
        m_problem->hide();
        m_services.reveal->reveal(localFileURL(*file));
    } else {
        m_problem->setText(QStringLiteral("This file is no longer inside the project."));
        m_problem->show();
    }
}

void CoverageFilePanel::showMatching(const GovernanceItem &item)
{
    if (!m_services.matchingSheet)
        return;
    m_matching = item;
    QDialog *sheet = m_services.matchingSheet(m_project, item, this);
    if (!sheet) {
        m_matching.reset();
        return;
    }
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, [this] { m_matching.reset(); });
    sheet->open();
}

} // namespace quorl
