#include "lifecycle/pages/tests/lifecycle_tests_page.h"

#include "lifecycle/pages/tests/test_list.h"
#include "lifecycle/pages/tests/test_list_cells.h"
#include "lifecycle/pages/tests/tests_popover.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/style/view_lengths.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>

namespace quorl {

namespace {

QPushButton *pageRowButton(const QString &text, bool good, const QString &name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    (new LifecycleParts::ButtonLook(LifecycleParts::ButtonLook::Size::small, good))->apply(*button);
    return button;
}

} // namespace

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
    if (test.last && test.last->because)
        last->setToolTip(QString::fromStdString(*test.last->because));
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

} // namespace quorl
