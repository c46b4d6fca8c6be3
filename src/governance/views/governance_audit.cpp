#include "governance/views/governance_audit.h"

#include "app/detached_task.h"
#include "governance/governance_active_categories.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quorl {

namespace {

QString auditText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString auditJoined(const std::vector<std::string> &names)
{
    QStringList joined;
    for (const std::string &name : names)
        joined.append(QString::fromStdString(name));
    return joined.join(QStringLiteral(", "));
}

// One design scope on the code colour: covered or a gap, its name, who
// covers it (or what it is about) and its group.
class GovernanceAuditRow final : public QWidget {
public:
    explicit GovernanceAuditRow(const GovernanceCategoryCoverage &coverage)
    {
        setObjectName(auditText(coverage.category->id));
        const bool covered = !coverage.matches.empty();
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 10, 10, 10);
        auto *mark = new SymbolView(covered ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), 16,
                                    covered ? LifecycleStyle::success : LifecycleStyle::mutedForeground);
        mark->setObjectName(QStringLiteral("mark"));
        // Level with the first line of the name.
        mark->setContentsMargins(0, 3, 0, 0);
        row->addWidget(mark, 0, Qt::AlignTop);
        auto *words = new QVBoxLayout;
        words->setSpacing(4);
        words->addWidget(new ThemedLabel(auditText(coverage.category->name), QuorlTheme::ink,
                                         QuorlTheme::font(16, QFont::Medium)));
        auto *detail = new ThemedLabel(covered ? auditJoined(coverage.matches)
                                               : auditText(coverage.category->description),
                                       LifecycleStyle::mutedForeground, QuorlTheme::font(13));
        detail->setObjectName(QStringLiteral("detail"));
        detail->setWordWrap(true);
        words->addWidget(detail);
        row->addLayout(words, 1);
        row->addWidget(new ThemedLabel(auditText(coverage.category->group), LifecycleStyle::mutedForeground,
                                       QuorlTheme::font(12)),
                       0, Qt::AlignTop);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, QuorlTheme::code.in(palette()));
    }
};

// The read of the project's scopes lands on the sheet only when it is the
// latest of its showings and the sheet is still there.
QCoro::Task<void> governanceAuditLoad(QPointer<GovernanceAudit> sheet, std::filesystem::path project, int reading,
                                      std::shared_ptr<int> latest)
{
    auto loading = loadGovernanceActiveCategories(std::move(project));
    std::optional<std::set<std::string>> active = co_await std::move(loading);
    if (!sheet || *latest != reading)
        co_return;
    sheet->setActive(std::move(active));
}

} // namespace

GovernanceAudit::GovernanceAudit(std::filesystem::path project, std::vector<GovernanceItem> items, QWidget *parent)
    : QDialog(parent), m_project(std::move(project)), m_items(std::move(items))
{
    setObjectName(QStringLiteral("categoryAudit"));
    setWindowTitle(QStringLiteral("Category audit"));
    setFixedSize(width, height);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->addWidget(new ThemedLabel(QStringLiteral("Category audit"), QuorlTheme::ink,
                                      QuorlTheme::font(26, QFont::DemiBold)));
    header->addStretch(1);
    m_done = new QPushButton(QStringLiteral("Done"));
    m_done->setObjectName(QStringLiteral("done"));
    m_done->setAutoDefault(false);
    connect(m_done, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(m_done);
    column->addLayout(header);

    m_summary = new ThemedLabel(QString(), LifecycleStyle::mutedForeground, QuorlTheme::font(13));
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);
    column->addWidget(m_summary);

    auto *scroll = new QScrollArea;
    passTabThrough(*scroll, QStringLiteral("Categories"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->viewport()->setAutoFillBackground(false);
    m_list = new QWidget;
    m_list->setAutoFillBackground(false);
    m_column = new QVBoxLayout(m_list);
    m_column->setContentsMargins(0, 0, 8, 0);
    m_column->setSpacing(8);
    scroll->setWidget(m_list);
    column->addWidget(scroll, 1);

    rebuild();
}

GovernanceAudit *GovernanceAudit::present(QWidget *over, std::filesystem::path project,
                                          std::vector<GovernanceItem> items)
{
    auto *sheet = new GovernanceAudit(std::move(project), std::move(items), over);
    // "Done" and Escape finish the sheet; it goes with them.
    QObject::connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    return sheet;
}

void GovernanceAudit::setActive(std::optional<std::set<std::string>> active)
{
    m_active = std::move(active);
    m_loaded = true;
    rebuild();
}

void GovernanceAudit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Every showing starts from the whole catalogue and reads the file
    // again; it is not watched.
    m_loaded = false;
    m_active.reset();
    rebuild();
    const int reading = ++*m_latest;
    startDetached(governanceAuditLoad(QPointer<GovernanceAudit>(this), m_project, reading, m_latest));
}

void GovernanceAudit::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QuorlTheme::canvas.in(palette()));
}

void GovernanceAudit::rebuild()
{
    m_rows = governanceCategoryCoverage(m_items, m_active);
    m_summary->setText(QStringLiteral("%1 of %2 recommended design scopes have a pattern. This is category coverage, "
                                      "not a compliance check.")
                           .arg(governanceCoveredCount(m_rows))
                           .arg(m_rows.size()));
    while (QLayoutItem *item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const GovernanceCategoryCoverage &coverage : m_rows)
        m_column->addWidget(new GovernanceAuditRow(coverage));
    m_column->addStretch(1);
}

} // namespace quorl
