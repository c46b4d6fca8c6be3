#include "lifecycle/pages/tests/lifecycle_tests_page.h"

#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "app/model/app_shared.h"
#include "conversations/views/transcript/after_change.h"
#include "lifecycle/models/test_batch_runs.h"
#include "lifecycle/pages/tests/test_list.h"
#include "lifecycle/pages/tests/test_list_cells.h"
#include "lifecycle/views/lifecycle_blocks.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/project_manager_command.h"
#include "lifecycle/views/shown_reload.h"
#include "lifecycle/views/work/work_peek.h"
#include "record/project_store.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/lifecycle_style.h"
#include "workspace_kit/page_bar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSettings>
#include <QVBoxLayout>

namespace quorl {

namespace {

std::unique_ptr<QSettings> pageDefaults(const AppModel &model)
{
    return std::make_unique<QSettings>(QString::fromStdString(model.shared().userDefaults().string()),
                                       QSettings::IniFormat);
}

} // namespace

LifecycleTestsPage::LifecycleTestsPage(AppModel &model, Services services, QWidget *parent)
    : QWidget(parent), m_model(&model), m_services(services),
      m_batches(services.batches ? *services.batches : TestBatchRuns::shared()),
      m_loader(std::make_unique<LifecycleLoader<TestsSnapshot>>(model.services().clock))
{
    setObjectName(QStringLiteral("testsPage"));
    if (!model.shared().userDefaults().empty())
        m_rules.grouping = TestsPageRules::groupingNamed(
            pageDefaults(model)->value(QLatin1String(TestsPageRules::groupingKey), QStringLiteral("app")).toString());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *toolbar = new LifecycleToolbar;
    m_bar = &toolbar->row();
    column->addWidget(toolbar);
    m_contentHolder = new QWidget;
    m_contentHolder->setObjectName(QStringLiteral("content"));
    m_content = new QVBoxLayout(m_contentHolder);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    column->addWidget(m_contentHolder, 1);
    m_peekCard = new WorkPeek(this, false, [this] { setPeek(std::nullopt); }, services.motion);
    connect(m_loader.get(), &LifecycleLoading::published, this, [this] {
        if (m_drawn.news(*m_loader))
            published();
    });
    connect(&m_batches, &TestBatchRuns::batchesChanged, this, [this] { rebuildLines(); });
    QPointer<AppModel> session(&model);
    m_reload = new ShownReload(
        *this, model, [session] { return session ? session->record() : nullptr; }, model.services().clock,
        model.services().hub, [this] { return reload(); });
    m_reload->setParent(this);
    refreshAfterChanges(model, *this, [this] { decidePeek(); });
    rebuildBar();
    rebuildContent();
}

LifecycleTestsPage::~LifecycleTestsPage() = default;

QCoro::Task<void> LifecycleTestsPage::reload()
{
    std::shared_ptr<ProjectStore> store = m_model ? m_model->record() : nullptr;
    return m_loader->load(std::move(store), [](std::shared_ptr<ProjectStore> record, Date now) {
        return TestsSnapshot::load(std::move(record), now);
    });
}

std::string LifecycleTestsPage::project() const
{
    return m_model && m_model->project() ? m_model->project()->string() : std::string();
}

bool LifecycleTestsPage::busy(const QUuid &test) const
{
    return m_batches.isBusy(test, project());
}

void LifecycleTestsPage::published()
{
    const std::optional<FocusedLine> focused = focusedLine();
    rebuildBar();
    rebuildContent();
    if (focused)
        refocus(*focused);
    announceFinishedRuns();
    decidePeek();
}

void LifecycleTestsPage::announceFinishedRuns()
{
    const std::optional<TestsSnapshot> &snapshot = m_loader->value();
    if (!snapshot)
        return;
    for (const TestRow &row : snapshot->rows) {
        const auto before = m_runningBefore.find(row.id);
        if (before == m_runningBefore.end() || row.running || !row.last || row.last == before->second || !m_list)
            continue;
        // Told in the word the row shows.
        const bool failed = row.last->outcome == TestRunOutcome::failed;
        const QString result = QString::fromStdString(std::string(outcomeWord(row.last->outcome)));
        QWidget *shower = m_list;
        for (std::size_t line = 0; line < m_lines.size(); ++line)
            if (const auto *test = std::get_if<TestListLine::Test>(&m_lines[line].line); test && test->test == row.id)
                if (QWidget *made = m_list->row(int(line)))
                    if (auto *last = made->findChild<TestLastRun *>(QStringLiteral("lastRun")))
                        shower = last;
        announceChange(*shower, QString::fromStdString(row.name) + QLatin1Char(' ') + result,
                       failed ? Announcement::alert : Announcement::change, m_services.announce);
    }
    // A gate records its lines before it ends: the result a test had is the
    // one from when its run was first seen under way.
    std::map<QUuid, std::optional<TestRow::LastRun>> running;
    for (const TestRow &row : snapshot->rows)
        if (row.running) {
            const auto before = m_runningBefore.find(row.id);
            running.emplace(row.id, before == m_runningBefore.end() ? row.last : before->second);
        }
    m_runningBefore = std::move(running);
}

void LifecycleTestsPage::rebuildBar()
{
    const std::optional<TestsSnapshot> &snapshot = m_loader->value();
    // The bar is rebuilt only when what it shows changes, so a reload never
    // takes the search field from under the person's typing.
    const bool full = !snapshot || !snapshot->rows.empty();
    QStringList key{full ? QStringLiteral("full") : QStringLiteral("new")};
    if (snapshot) {
        key.push_back(QString::fromStdString(snapshot->note));
        for (const std::string &kind : snapshot->kinds)
            key.push_back(QString::fromStdString(kind));
    }
    const QString joined = key.join(QLatin1Char('\n'));
    if (m_bar->count() > 0 && property("barKey").toString() == joined)
        return;
    setProperty("barKey", joined);
    emptyLayoutLater(*m_bar);
    QWidget *creating = PageBar::newButton(QStringLiteral("New test"), [this] { setCreating(true); });
    creating->setObjectName(QStringLiteral("newTest"));
    m_newButton = creating;
    m_bar->addWidget(creating);
    if (!full) {
        m_bar->addStretch(1);
        return;
    }
    m_bar->addWidget(PageBar::search(
        QStringLiteral("Search"), {[this] { return m_rules.search; }, [this](QString text) { setSearch(text); }},
        searchWidth));
    m_bar->addWidget(PageBar::segments<TestGrouping>(
        {[this] { return m_rules.grouping; }, [this](TestGrouping grouping) { setGrouping(grouping); }},
        {{TestGrouping::app, QStringLiteral("By app")}, {TestGrouping::feature, QStringLiteral("By feature")}}));
    QStringList kinds;
    if (snapshot)
        for (const std::string &kind : snapshot->kinds)
            kinds.push_back(QString::fromStdString(kind));
    m_bar->addWidget(PageBar::filter(
        {[this]() -> std::optional<QString> {
             return m_rules.kind ? std::optional<QString>(QString::fromStdString(*m_rules.kind)) : std::nullopt;
         },
         [this](std::optional<QString> kind) {
             setKind(kind ? std::optional<std::string>(kind->toStdString()) : std::nullopt);
         }},
        QStringLiteral("Any kind"), kinds));
    m_bar->addStretch(1);
    m_bar->addWidget(PageBar::note(QStringLiteral("clock"),
                                   snapshot ? QString::fromStdString(snapshot->note) : QString(),
                                   QStringLiteral("Every approved test, run once: the release gate")));
    m_bar->addWidget(new ProjectManagerCommand(
        QStringLiteral("Review"), QStringLiteral("Review Tests: are the approved tests current and working?"), false));
}

void LifecycleTestsPage::rebuildContent()
{
    const std::optional<std::string> &issue = m_loader->issue();
    const std::optional<TestsSnapshot> &snapshot = m_loader->value();
    const bool empty = snapshot && snapshot->rows.empty();
    // A reload keeps the list, where it is scrolled to and the rows of the
    // tests that did not change.
    if (m_list && !issue && !empty) {
        rebuildLines(Change::snapshot);
        return;
    }
    emptyLayoutLater(*m_content);
    m_list = nullptr;
    m_approveButtons.clear();
    if (issue) {
        m_content->addWidget(new LifecycleRecordIssue(QString::fromStdString(*issue)));
        m_content->addStretch(1);
        return;
    }
    if (empty) {
        m_content->addWidget(new LifecycleEmptyState(QStringLiteral("checkmark.shield"), QStringLiteral("No tests"),
                                                     QStringLiteral("Ask the project manager to set up tests"),
                                                     SetupPart::tests));
        return;
    }
    m_list = new TestList;
    m_content->addWidget(m_list, 1);
    rebuildLines();
}

void LifecycleTestsPage::setSearch(const QString &search)
{
    if (search == m_rules.search)
        return;
    m_rules.search = search;
    rebuildLines();
}

void LifecycleTestsPage::setKind(std::optional<std::string> kind)
{
    m_rules.kind = std::move(kind);
    rebuildLines();
}

void LifecycleTestsPage::setGrouping(TestGrouping grouping)
{
    if (m_model && !m_model->shared().userDefaults().empty()) {
        auto defaults = pageDefaults(*m_model);
        defaults->setValue(QLatin1String(TestsPageRules::groupingKey),
                           QString::fromUtf8(rawValue(grouping).data(), qsizetype(rawValue(grouping).size())));
        defaults->sync();
    }
    m_rules.grouping = grouping;
    rebuildLines();
}

void LifecycleTestsPage::toggle(const TestFolder &folder, bool open, bool everything)
{
    m_rules.toggle(folder, open, everything);
    rebuildLines(Change::folders);
}

void LifecycleTestsPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), LifecycleStyle::background.in(palette()));
}

} // namespace quorl
