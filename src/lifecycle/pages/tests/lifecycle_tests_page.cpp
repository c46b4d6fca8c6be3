#include "lifecycle/pages/tests/lifecycle_tests_page.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "app/model/app_shared.h"
#include "conversations/lifecycle/lifecycle_acting.h"
#include "conversations/views/transcript/after_change.h"
#include "core/quorl_error.h"
#include "lifecycle/models/lean_story.h"
#include "lifecycle/models/lifecycle_detail_target.h"
#include "lifecycle/models/test_batch_runs.h"
#include "lifecycle/models/work_route.h"
#include "lifecycle/pages/tests/test_forms.h"
#include "lifecycle/pages/tests/test_list.h"
#include "lifecycle/pages/tests/test_list_cells.h"
#include "lifecycle/pages/tests/test_popout.h"
#include "lifecycle/pages/tests/tests_popover.h"
#include "lifecycle/views/lifecycle_blocks.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/project_manager_command.h"
#include "lifecycle/views/shown_reload.h"
#include "lifecycle/views/work/work_peek.h"
#include "platform/desktop/document_opener.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "record/operations/test_scope_operations.h"
#include "record/project_store.h"
#include "record/setup/project_test.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "workspace_kit/page_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace quorl {

namespace {

const QString detailScene = QStringLiteral("lifecycle-detail");

std::unique_ptr<QSettings> pageDefaults(const AppModel &model)
{
    return std::make_unique<QSettings>(QString::fromStdString(model.shared().userDefaults().string()),
                                       QSettings::IniFormat);
}

QPushButton *pageRowButton(const QString &text, bool good, const QString &name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    (new LifecycleParts::ButtonLook(LifecycleParts::ButtonLook::Size::small, good))->apply(*button);
    return button;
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
        // A stopped run counts nothing: the earlier result stays and is no news.
        const bool failed = row.last->result == TestResult::failed;
        const QString result = failed              ? QStringLiteral("failed")
                               : row.last->flaky ? QStringLiteral("passed on a rerun")
                                                 : QStringLiteral("passed");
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

void LifecycleTestsPage::rebuildLines(Change change)
{
    const std::optional<FocusedLine> focused = focusedLine();
    m_rows.clear();
    m_folders.clear();
    const std::optional<TestsSnapshot> &snapshot = m_loader->value();
    if (snapshot) {
        for (const TestRow &row : snapshot->rows)
            m_rows.emplace(row.id, &row);
        m_folders = TestFolder::tree(snapshot->rows, snapshot->apps, snapshot->features, m_rules.grouping);
    }
    m_lines = TestListLine::lines(
        m_folders, 0, [this](const TestFolder &folder, int depth) { return m_rules.isOpen(folder, depth); },
        [this](const QUuid &id) {
            const auto row = m_rows.find(id);
            return row != m_rows.end() && m_rules.shown(*row->second);
        });
    if (!m_list)
        return;
    if (change == Change::rows) {
        ++m_rowsGeneration;
        m_approveButtons.clear();
    }
    if (change != Change::folders) {
        bool changed = change == Change::rows;
        for (const auto &[id, row] : m_rows) {
            const auto drawn = m_drawnRows.find(id);
            if (drawn != m_drawnRows.end() && drawn->second == *row)
                continue;
            ++m_rowVersions[id];
            m_drawnRows.insert_or_assign(id, *row);
            m_approveButtons.erase(id);
            changed = true;
        }
        // A folder's row shows its tests and its scope's paths.
        if (snapshot && snapshot->paths != m_drawnPaths) {
            m_drawnPaths = snapshot->paths;
            changed = true;
        }
        if (m_folders != m_drawnFolders) {
            m_drawnFolders = m_folders;
            changed = true;
        }
        if (changed)
            ++m_foldersGeneration;
    }
    // Opening or closing a folder changes no row but the folder's own: the
    // list keeps the others and only moves them.
    m_list->setLines(
        int(m_lines.size()),
        [this](int line) {
            const TestListLine &shown = m_lines[std::size_t(line)];
            if (const auto *folder = std::get_if<TestListLine::Folder>(&shown.line))
                return shown.id() + (folder->open ? "|open|" : "|") + std::to_string(m_foldersGeneration);
            const QUuid &test = std::get<TestListLine::Test>(shown.line).test;
            return shown.id() + "|" + std::to_string(m_rowsGeneration) + "." + std::to_string(m_rowVersions[test]);
        },
        [this](int line, QWidget *parent) { return makeLine(line, parent); });
    if (m_approving && m_approvePopover) {
        // The row was drawn again: the popover, and what was typed in it,
        // follows the row's new button.
        m_list->row(testLine(*m_approving));
        const auto button = m_approveButtons.find(*m_approving);
        m_approvePopover->setAnchor(button != m_approveButtons.end() ? button->second.data() : nullptr);
    }
    if (focused)
        refocus(*focused);
    if (m_rowAfterPeek)
        QTimer::singleShot(0, this, [this] { focusRowAwaited(); });
}

int LifecycleTestsPage::testLine(const QUuid &test) const
{
    for (std::size_t index = 0; index < m_lines.size(); ++index)
        if (const auto *shown = std::get_if<TestListLine::Test>(&m_lines[index].line); shown && shown->test == test)
            return int(index);
    return -1;
}

std::optional<LifecycleTestsPage::FocusedLine> LifecycleTestsPage::focusedLine() const
{
    QWidget *control = QApplication::focusWidget();
    const int line = m_list ? m_list->lineHolding(control) : -1;
    if (line < 0 || std::size_t(line) >= m_lines.size())
        return std::nullopt;
    const TestListLine &shown = m_lines[std::size_t(line)];
    const auto *test = std::get_if<TestListLine::Test>(&shown.line);
    return FocusedLine{control, line, shown.id(), test ? std::optional(test->test) : std::nullopt};
}

void LifecycleTestsPage::refocus(const FocusedLine &focused)
{
    if ((focused.control && focused.control->isVisible()) || !m_list || !isVisible())
        return;
    // A list made anew would show only at the event loop's next turn, and a
    // hidden control takes no focus.
    m_list->show();
    int line = focused.test ? testLine(*focused.test) : -1;
    for (std::size_t index = 0; line < 0 && index < m_lines.size(); ++index)
        if (m_lines[index].id() == focused.id)
            line = int(index);
    if (line < 0)
        line = std::min(focused.line, int(m_lines.size()) - 1);
    m_list->focusLine(line);
}

QWidget *LifecycleTestsPage::lineRow(int line) const
{
    return m_list ? m_list->row(line) : nullptr;
}

QWidget *LifecycleTestsPage::makeLine(int index, QWidget *parent)
{
    const TestListLine &line = m_lines[std::size_t(index)];
    const bool striped = index % 2 == 1;
    if (const auto *folder = std::get_if<TestListLine::Folder>(&line.line))
        return folderRow(*folder, striped, parent);
    const auto &test = std::get<TestListLine::Test>(line.line);
    const auto row = m_rows.find(test.test);
    return row == m_rows.end() ? nullptr : testRow(*row->second, test.depth, striped, parent);
}

QWidget *LifecycleTestsPage::folderRow(const TestListLine::Folder &line, bool striped, QWidget *parent)
{
    const std::vector<const TestRow *> tests = m_rules.visible(line.folder, m_rows);
    bool anyBusy = false;
    std::vector<QUuid> ids;
    for (const TestRow *row : tests) {
        ids.push_back(row->id);
        anyBusy = anyBusy || busy(row->id);
    }
    TestListRow::Fields fields{line.depth,
                               striped,
                               QString::fromStdString(TestFolderLine::count(tests.size())),
                               QString::fromStdString(TestFolderLine::median(tests)),
                               true,
                               false,
                               anyBusy};
    const std::optional<TestsSnapshot> &snapshot = m_loader->value();
    auto *name = new TestNameCell(
        line.open,
        [this, folder = line.folder, open = line.open](bool everything) { toggle(folder, !open, everything); },
        QString::fromStdString(line.folder.name),
        QString::fromStdString(TestFolderLine::help(line.folder, snapshot ? &*snapshot : nullptr)));
    auto *last = new TestLastRun(folderLast(tests, [this](const QUuid &id) { return busy(id); }));
    auto *stories = new TestStoriesCell(TestFolderLine::stories(tests),
                                        [this](const LeanStory &story) { openStory(story); });
    TestListRow::Action action;
    if (line.folder.role != TestFolder::Role::discovered)
        action = [this, ids, anyBusy]() -> QWidget * {
            return new TestRunButton(anyBusy, [this, ids, anyBusy] { anyBusy ? stop(ids) : run(ids); });
        };
    auto *row = new TestListRow(fields, name, last, stories, std::move(action), parent);
    row->setProperty("line", QString::fromStdString(line.folder.id));
    return row;
}

QWidget *LifecycleTestsPage::testRow(const TestRow &test, int depth, bool striped, QWidget *parent)
{
    const bool isBusy = busy(test.id);
    TestListRow::Fields fields{depth,
                               striped,
                               QString::fromStdString(test.kind),
                               QString::fromStdString(test.median.value_or("\u2014")),
                               false,
                               !test.median.has_value(),
                               isBusy};
    auto *name = new TestNameCell(QString::fromStdString(test.name), [this, id = test.id] { setPeek(id); });
    auto *last = new TestLastRun(testLast(test, m_batches, project()));
    if (test.last && test.last->cutShort)
        last->setToolTip(QString::fromStdString(*test.last->cutShort));
    QWidget *stories = nullptr;
    TestListRow::Action action;
    if (test.discovered) {
        stories = new QWidget;
        auto *buttons = new QHBoxLayout(stories);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(px(7.2));
        QPushButton *approve = pageRowButton(QStringLiteral("Approve"), true, QStringLiteral("approve"));
        connect(approve, &QPushButton::clicked, this, [this, id = test.id] { setApproving(id); });
        m_approveButtons[test.id] = approve;
        buttons->addWidget(approve);
        QPushButton *retiring = pageRowButton(QStringLiteral("Retire"), false, QStringLiteral("retire"));
        retiring->setEnabled(!m_retiring.contains(test.id));
        connect(retiring, &QPushButton::clicked, this, [this, id = test.id] { retire(id); });
        buttons->addWidget(retiring);
        buttons->addStretch(1);
    } else {
        std::vector<const LeanStory *> named;
        for (const LeanStory &story : test.stories)
            named.push_back(&story);
        stories = new TestStoriesCell(named, [this](const LeanStory &story) { openStory(story); });
        action = [this, id = test.id, isBusy]() -> QWidget * {
            return new TestRunButton(isBusy, [this, id, isBusy] { isBusy ? stop({id}) : run({id}); });
        };
    }
    auto *row = new TestListRow(fields, name, last, stories, std::move(action), parent);
    row->setProperty("test", test.id);
    return row;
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

void LifecycleTestsPage::setPeek(std::optional<QUuid> test)
{
    const std::optional<QUuid> closing = test ? std::nullopt : m_peek;
    m_peek = test;
    decidePeek();
    if (closing)
        focusRowAfterPeek(*closing);
}

void LifecycleTestsPage::focusRowAfterPeek(const QUuid &test)
{
    // A peek is opened from its test's row, or by the new test form's Add,
    // which has gone by the time the peek closes: the focus would be given
    // back to whatever took it as the form went (the list's frame), or stay
    // in the card on its way out and then be on nothing. It goes to the
    // test's row, unless it is there or has left the page.
    QWidget *focused = window()->focusWidget();
    if (focused && !isAncestorOf(focused))
        return;
    for (QWidget *row : findChildren<QWidget *>()) {
        if (row->property("test") != QVariant(test) || !row->isVisible())
            continue;
        if (focused && row->isAncestorOf(focused))
            return;
        if (auto *name = row->findChild<TestNameCell *>(); name && name->focusPolicy() & Qt::TabFocus)
            name->setFocus(Qt::PopupFocusReason);
        else
            focusFirstControl(*row);
        return;
    }
    // The row is not drawn yet (a new test's row comes with the record's
    // next reading, and a list made anew shows a turn later): it takes the
    // focus once it is drawn.
    m_rowAfterPeek = test;
    QTimer::singleShot(0, this, [this] { focusRowAwaited(); });
}

void LifecycleTestsPage::focusRowAwaited()
{
    if (!m_rowAfterPeek || !m_list || !isVisible())
        return;
    // Only while the focus still sits on nothing or on the list's frame:
    // where the person has put it since, it stays.
    QWidget *focused = window()->focusWidget();
    if (m_peek || (focused && focused != &m_list->scroll() && focused->isVisible())) {
        m_rowAfterPeek.reset();
        return;
    }
    const int line = testLine(*m_rowAfterPeek);
    if (line < 0)
        return;
    m_rowAfterPeek.reset();
    m_list->show();
    m_list->focusLine(line);
}

TestPopout *LifecycleTestsPage::popout() const
{
    return m_popout;
}

void LifecycleTestsPage::decidePeek()
{
    if (!m_model)
        return;
    std::shared_ptr<ProjectStore> store = m_model->record();
    if (!m_peek || !store) {
        if (m_popout)
            m_peekCard->setCard(nullptr);
        m_popout = nullptr;
        m_popoutFor.reset();
        return;
    }
    if (m_popout && m_popoutFor == m_peek)
        return;
    TestPopout::Hooks hooks;
    if (m_services.scenes && m_services.scenes->scene(detailScene))
        hooks.open = [this, id = *m_peek] { open(id); };
    hooks.close = [this] { setPeek(std::nullopt); };
    if (DocumentOpener *documents = m_services.documents)
        hooks.openLog = [documents](const std::filesystem::path &log) {
            documents->openLog(QUrl::fromLocalFile(QString::fromStdString(log.string())));
        };
    m_popout = new TestPopout(*m_model, store, *m_peek, std::nullopt, false, std::move(hooks));
    m_popoutFor = m_peek;
    m_peekCard->setCard(m_popout);
}

void LifecycleTestsPage::open(const QUuid &test)
{
    if (!m_model || !m_model->project())
        return;
    if (m_services.scenes && m_services.scenes->scene(detailScene))
        m_services.scenes->open(detailScene,
                                windowValue(LifecycleDetailTarget{project(), LifecycleDetailTarget::Kind::test, test,
                                                                  std::nullopt}));
    setPeek(std::nullopt);
}

void LifecycleTestsPage::openStory(const LeanStory &story)
{
    if (!m_model)
        return;
    if (story.isStory) {
        WorkRoute::shared().open(story.subject, story.epicID, *m_model);
        return;
    }
    if (story.epicID && *story.epicID == story.subject) {
        WorkRoute::shared().setEpic(EpicRoute{*story.epicID, EpicSection{}});
        m_model->navigate(WorkspaceSection::epics);
        return;
    }
    m_model->navigate(WorkspaceSection::planning);
}

std::shared_ptr<LifecycleActing> LifecycleTestsPage::batchActions() const
{
    if (!m_model)
        return nullptr;
    std::shared_ptr<LifecycleActing> actions;
    try {
        actions = m_model->actions();
    } catch (...) {
        m_model->setIssue(errorDescription(std::current_exception()));
        return nullptr;
    }
    if (!actions)
        m_model->setIssue(std::string("No project record is open."));
    return actions;
}

TestBatchRuns::Report LifecycleTestsPage::batchReport() const
{
    return [model = m_model](const std::string &sentence) {
        if (model)
            model->setIssue(sentence);
    };
}

void LifecycleTestsPage::run(const std::vector<QUuid> &tests)
{
    if (std::shared_ptr<LifecycleActing> actions = batchActions())
        m_batches.run(tests, project(), std::move(actions), batchReport());
}

void LifecycleTestsPage::stop(const std::vector<QUuid> &tests)
{
    if (std::shared_ptr<LifecycleActing> actions = batchActions())
        m_batches.stop(std::set<QUuid>(tests.begin(), tests.end()), project(), std::move(actions), batchReport());
}

void LifecycleTestsPage::retire(const QUuid &test)
{
    if (!m_model || !m_model->record() || m_retiring.contains(test))
        return;
    m_retiring.insert(test);
    rebuildLines();
    startDetached(retiringTest(QPointer<LifecycleTestsPage>(this), m_model, m_model->record(), test));
}

QCoro::Task<void> LifecycleTestsPage::retiringTest(QPointer<LifecycleTestsPage> page, QPointer<AppModel> model,
                                                   std::shared_ptr<ProjectStore> store, QUuid test)
{
    std::optional<std::string> failure;
    try {
        auto writing = store->transaction([test](StoreSession &session) { retireTest(session, test); });
        co_await std::move(writing);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (failure && model)
        model->setIssue(failure);
    if (!page)
        co_return;
    page->m_retiring.erase(test);
    page->rebuildLines();
}

void LifecycleTestsPage::create(const QString &name, const QString &kind, const QString &command)
{
    if (!m_model || !m_model->record())
        return;
    if (NewTestForm *form = newTestForm()) {
        form->setError(std::nullopt);
        form->setBusy(true);
    }
    startDetached(creatingTest(QPointer<LifecycleTestsPage>(this), m_model->record(),
                               TestsPageRules::trimmed(name).toStdString(), TestsPageRules::trimmed(kind).toStdString(),
                               TestsPageRules::trimmed(command).toStdString()));
}

QCoro::Task<void> LifecycleTestsPage::creatingTest(QPointer<LifecycleTestsPage> page, std::shared_ptr<ProjectStore> store,
                                                   std::string name, std::string kind, std::string command)
{
    std::optional<QUuid> created;
    std::optional<std::string> failure;
    try {
        ProjectTest test(name, kind, command, std::nullopt, TestStatus::discovered, std::nullopt, std::nullopt,
                         std::nullopt, std::string("You"), std::nullopt);
        auto inserting = store->insert(std::move(test));
        const ProjectTest stored = co_await std::move(inserting);
        created = stored.id;
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!page)
        co_return;
    if (failure) {
        // The form keeps what was typed, with the reason beside it.
        if (NewTestForm *form = page->newTestForm()) {
            form->setBusy(false);
            form->setError(QString::fromStdString(*failure));
        } else if (page->m_model) {
            page->m_model->setIssue(failure);
        }
        co_return;
    }
    page->setCreating(false);
    page->setPeek(created);
}

void LifecycleTestsPage::setCreating(bool creating)
{
    if (creating == this->creating())
        return;
    if (!creating) {
        m_creating->close();
        m_creating = nullptr;
        return;
    }
    auto *form = new NewTestForm([this](const QString &name, const QString &kind,
                                        const QString &command) { create(name, kind, command); },
                                 [this] { setCreating(false); });
    m_creating = new TestsPopover(this, m_newButton, form, [this] { setCreating(false); });
    form->nameField().setFocus();
}

bool LifecycleTestsPage::creating() const
{
    return m_creating != nullptr;
}

NewTestForm *LifecycleTestsPage::newTestForm() const
{
    return m_creating ? qobject_cast<NewTestForm *>(m_creating->content()) : nullptr;
}

void LifecycleTestsPage::setApproving(std::optional<QUuid> test)
{
    if (test == m_approving && (m_approvePopover || !test))
        return;
    if (m_approvePopover) {
        // The form of a test whose approval runs stays with that approval.
        ApproveTestForm *form = approveForm();
        if (form && form->busy() && test)
            return;
        const bool held = m_approvePopover->isAncestorOf(QApplication::focusWidget());
        m_approvePopover->close();
        m_approvePopover = nullptr;
        // The approval's change drew the row anew while the popover showed:
        // the Approve button the focus went back to is gone with the old row.
        if (held && m_approving && m_list && m_list->lineHolding(QApplication::focusWidget()) < 0)
            refocus({nullptr, -1, {}, m_approving});
    }
    m_approving = test;
    if (!test)
        return;
    const auto button = m_approveButtons.find(*test);
    QWidget *anchor = button != m_approveButtons.end() ? button->second.data() : nullptr;
    QWidget *content = m_model && m_model->record()
                           ? static_cast<QWidget *>(new ApproveTestForm(m_model->record(), *test,
                                                                        [this] { setApproving(std::nullopt); }))
                           : new QWidget;
    m_approvePopover = new TestsPopover(this, anchor, content, [this] { setApproving(std::nullopt); });
}

ApproveTestForm *LifecycleTestsPage::approveForm() const
{
    return m_approvePopover ? qobject_cast<ApproveTestForm *>(m_approvePopover->content()) : nullptr;
}

void LifecycleTestsPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), LifecycleStyle::background.in(palette()));
}

} // namespace quorl
