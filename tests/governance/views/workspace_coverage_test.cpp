#include "app/app_model_fixture.h"
#include "app/workspace_catalog.h"
#include "governance/coverage/coverage_model.h"
#include "governance/coverage/coverage_test_support.h"
#include "governance/coverage/gated_library.h"
#include "governance/governance_project_library.h"
#include "governance/views/coverage_file_panel.h"
#include "governance/views/coverage_page_parts.h"
#include "governance/views/coverage_treemap_view.h"
#include "governance/views/treemap_cell_targets.h"
#include "governance/views/treemap_hover_card.h"
#include "governance/views/workspace_coverage.h"
#include "platform/desktop/file_reveal.h"
#include "platform/desktop/local_file_url.h"
#include "support/git_setup.h"
#include "support/run_task.h"
#include "support/test_paths.h"
#include "support/user_input.h"
#include "support/views/recording_documents.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QMenu>

#include <cmath>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void settle()
{
    for (int round = 0; round < 20; ++round)
        QCoreApplication::processEvents();
}

class WorkspaceCoverageTest : public ::testing::Test, public AppModelFixture {
protected:
    RecordingDocuments documents;
    std::shared_ptr<RecordingReveal> reveal = std::make_shared<RecordingReveal>();
    std::unique_ptr<AppModel> root;
    static constexpr std::chrono::milliseconds interval{400};

    WorkspaceCoverageTest()
    {
        governance = std::make_shared<GovernanceProjectLibrary>(coverageMatcherSetup());
    }

    WorkspaceCoverage::Services pageServices(CoverageFilePanel::MatchingSheet sheet = {})
    {
        return {documents, reveal, std::move(sheet), interval};
    }
    fs::path sampleProject(const std::string &name = "shop")
    {
        const fs::path project = makeProject(name);
        writeTestFile(project / "src/app/main.cpp", "int main()\n{\n}\n");
        writeTestFile(project / "src/app/view.cpp", std::string(40, '\n'));
        writeTestFile(project / "src/lib/core.cpp", std::string(30, '\n'));
        writeTestFile(project / "README.md", "# Shop\n");
        return project;
    }
    // The page over the sample project, shown in front with its map laid
    // out; none when it never got there.
    std::unique_ptr<WorkspaceCoverage> shownMap()
    {
        root = makeRoot(false);
        const fs::path project = sampleProject();
        AppModel *session = root->openSession(project);
        runTask(session->refreshProjectSetup());
        auto page = std::make_unique<WorkspaceCoverage>(*session, sampleItems(project), pageServices());
        page->resize(1200, 700);
        page->show();
        QApplication::setActiveWindow(page.get());
        if (!waitForWindowActive(page.get())
            || !waitUntil([&page] { return page->mapState() == WorkspaceCoverage::MapState::treemap; }))
            return nullptr;
        settle();
        return page;
    }
    static std::vector<GovernanceItem> sampleItems(const fs::path &project)
    {
        GovernanceItem pattern;
        pattern.url = project / ".quorl/patterns/sources.md";
        pattern.name = "Sources";
        pattern.globs = {"src/**"};
        GovernanceItem principle;
        principle.kind = GovernanceKind::principles;
        principle.url = project / "docs/words/plain.md";
        principle.name = "Plain words";
        principle.folder = "words";
        principle.globs = {"src/app/**", "*.md"};
        return {pattern, principle};
    }
    void writingTheKnowledgeFilesScansAgain(const std::string &name);
    static QString mapText(WorkspaceCoverage &page)
    {
        return page.findChild<QLabel *>(QStringLiteral("mapText"))->text();
    }
    static QPoint centreOf(const CoverageTreemapView &view, const std::string &path)
    {
        for (const TreemapCell &cell : view.cells())
            if (cell.path == path)
                return cell.rect.center().toPoint();
        ADD_FAILURE() << "no cell " << path;
        return {};
    }
};

TEST_F(WorkspaceCoverageTest, ShowsWhatTheModelKnowsInEachState)
{
    root = makeRoot(false);
    {
        WorkspaceCoverage page(*root, {}, pageServices());
        page.resize(1200, 700);
        page.show();
        settle();
        EXPECT_EQ(page.mapState(), WorkspaceCoverage::MapState::noProject);
        EXPECT_EQ(mapText(page), QStringLiteral("Open a project"));
        EXPECT_EQ(page.scanNote(), QStringLiteral("Not scanned"));
        EXPECT_FALSE(page.scanButton().isEnabled());
        EXPECT_TRUE(page.tags().isEmpty());
    }

    auto gated = std::make_shared<GatedLibrary>();
    governance = gated;
    root = makeRoot(false);
    const fs::path empty = makeProject("empty");
    setUpGit(empty, {QStringLiteral("init"), QStringLiteral("-q")});
    // Opening the project writes the agents' commands and manual into it;
    // git is told to leave every file out, so it lists none.
    std::ofstream(empty / ".git" / "info" / "exclude") << "*\n";
    AppModel *session = root->openSession(empty);
    // The scan after the knowledge files that opening writes is the one shown.
    runTask(session->refreshProjectSetup());
    CoverageGate first;
    gated->gates = {&first};
    WorkspaceCoverage page(*session, {}, pageServices());
    page.resize(1200, 700);
    EXPECT_EQ(page.mapState(), WorkspaceCoverage::MapState::notScanned) << "nothing runs before it is shown";
    page.show();
    settle();
    EXPECT_EQ(page.mapState(), WorkspaceCoverage::MapState::scanning);
    EXPECT_EQ(page.scanNote(), QStringLiteral("Scanning\u2026"));
    EXPECT_FALSE(page.scanButton().isEnabled());
    first.open();
    ASSERT_TRUE(waitUntil([&page] { return page.mapState() == WorkspaceCoverage::MapState::noFiles; }));
    settle();
    EXPECT_EQ(mapText(page), QStringLiteral("No files"));
    EXPECT_EQ(page.scanNote(), QStringLiteral("Scanned just now"));
    EXPECT_TRUE(page.scanButton().isEnabled());
    EXPECT_TRUE(page.tags().isEmpty()) << "git listed it, nothing unread, the items are current";

    // A failed rescan keeps the scan on show with the issue above it.
    CoverageGate failing;
    failing.failing = true;
    gated->gates = {&failing};
    page.rescan();
    settle();
    EXPECT_EQ(page.scanNote(), QStringLiteral("Scanning\u2026"));
    failing.open();
    ASSERT_TRUE(waitUntil([&page] { return page.scanNote() != QStringLiteral("Scanning\u2026"); }));
    settle();
    auto *issue = page.findChild<QLabel *>(QStringLiteral("coverageIssue"));
    EXPECT_TRUE(issue->isVisible());
    EXPECT_EQ(issue->text(), QStringLiteral("Matcher answered for a different set of files or groups."));
    EXPECT_EQ(page.mapState(), WorkspaceCoverage::MapState::noFiles);

    // Other items mark the scan stale until their rescan stores.
    CoverageGate again;
    gated->gates = {&again};
    GovernanceItem added;
    added.url = empty / ".quorl/patterns/new.md";
    added.globs = {"**"};
    page.setItems({added});
    settle();
    EXPECT_EQ(page.tags(), QStringList{QStringLiteral("Catalog changed")});
    EXPECT_FALSE(issue->isVisible()) << "a starting scan clears the issue";
    again.open();
    ASSERT_TRUE(waitUntil([&page] { return page.tags().isEmpty(); }));
}

// A folder named in bytes that are not UTF-8 is the same folder to the
// rescan as to the scan it follows.
TEST_F(WorkspaceCoverageTest, WritingTheKnowledgeFilesScansAScannedFolderAgain)
{
    for (const std::string name : {"shop", "caf\xe9"}) {
        SCOPED_TRACE(name);
        writingTheKnowledgeFilesScansAgain(name);
    }
}

void WorkspaceCoverageTest::writingTheKnowledgeFilesScansAgain(const std::string &name)
{
    const fs::path project = sampleProject(name);
    const fs::path other = makeProject(name + "-other");
    root = makeRoot(false);
    CoverageModel &coverage = CoverageModel::of(*root);
    const auto listed = [&coverage](const fs::path &folder, const std::string &path) {
        const auto scan = coverage.scan(folder);
        return scan && std::any_of(scan->files.begin(), scan->files.end(),
                                   [&path](const CoverageFile &file) { return file.path == path; });
    };
    runTask(coverage.rescan(project, sampleItems(project)));
    ASSERT_FALSE(listed(project, "CLAUDE.md"));
    const int scans = coverage.generation();

    runTask(root->writeProjectKnowledge(project));
    ASSERT_TRUE(waitUntil([&] { return listed(project, "CLAUDE.md") && !coverage.scanning(); }));
    EXPECT_EQ(coverage.generation(), scans + 1);
    EXPECT_EQ(coverage.scan(project)->catalog, CoverageScan::catalogKey(sampleItems(project)))
        << "the new scan keeps the items of the one before";

    // A write that changes nothing, as after every tool call, scans nothing.
    runTask(root->writeProjectKnowledge(project));
    settle();
    EXPECT_EQ(coverage.generation(), scans + 1);

    // A folder nobody scanned waits for its first look.
    runTask(root->writeProjectKnowledge(other));
    settle();
    EXPECT_EQ(coverage.generation(), scans + 1);
    EXPECT_EQ(coverage.scan(other), nullptr);
}

TEST_F(WorkspaceCoverageTest, TheAgeMovesOnlyWithTheClockTicks)
{
    root = makeRoot(false);
    const fs::path project = sampleProject();
    AppModel *session = root->openSession(project);
    // Opening writes the knowledge files, after which a scan is made again;
    // this scan is the one after them.
    runTask(session->refreshProjectSetup());
    WorkspaceCoverage page(*session, sampleItems(project), pageServices());
    page.resize(1200, 700);
    page.show();
    clock.advance(1s);
    ASSERT_TRUE(waitUntil([&page] { return page.mapState() == WorkspaceCoverage::MapState::treemap; }));
    settle();
    EXPECT_EQ(page.scanNote(), QStringLiteral("Scanned just now")) << "stored after the last tick";
    EXPECT_EQ(page.tags(), QStringList{QStringLiteral("Plain walk, not Git")});
    clock.advance(29s);
    settle();
    EXPECT_EQ(page.scanNote(), QStringLiteral("Scanned just now"));
    clock.advance(60s);
    settle();
    EXPECT_EQ(page.scanNote(), QStringLiteral("Scanned 1m ago"));
    clock.advance(3600s);
    settle();
    EXPECT_EQ(page.scanNote(), QStringLiteral("Scanned 1h 01m ago"));
    page.hide();
    clock.advance(90000s);
    page.show();
    settle();
    EXPECT_EQ(page.scanNote(), QStringLiteral("Scanned 1h 01m ago")) << "no tick while hidden";
    clock.advance(30s);
    settle();
    EXPECT_EQ(page.scanNote(), QStringLiteral("Scanned 1d ago"));
}

TEST_F(WorkspaceCoverageTest, ASingleClickSelectsAndADoubleClickZooms)
{
    root = makeRoot(false);
    const fs::path project = sampleProject();
    AppModel *session = root->openSession(project);
    runTask(session->refreshProjectSetup());
    WorkspaceCoverage page(*session, sampleItems(project), pageServices([](const fs::path &, const GovernanceItem &item,
                                                                            QWidget *parent) {
                               auto *sheet = new QDialog(parent);
                               sheet->setObjectName(QString::fromStdString(item.name));
                               return sheet;
                           }));
    page.resize(1200, 700);
    page.show();
    ASSERT_TRUE(waitUntil([&page] { return page.mapState() == WorkspaceCoverage::MapState::treemap; }));
    settle();
    CoverageTreemapView &map = page.treemap();

    // A selection the scan does not list opens no panel.
    page.setSelected("src/gone.cpp");
    settle();
    EXPECT_EQ(page.panel(), nullptr);
    page.setSelected(std::nullopt);

    // A double click on a file two folders down zooms into the first.
    const QPoint view = centreOf(map, "src/app/view.cpp");
    testing::mouseMove(&map, view);
    ASSERT_TRUE(map.hovered().has_value());
    EXPECT_TRUE(map.card().isVisible());
    EXPECT_EQ(map.card().pathText(), QStringLiteral("src/app/view.cpp"));
    EXPECT_EQ(map.card().countsText(), QStringLiteral("40 lines \u00b7 Patterns and principles"));
    testing::mouseDClick(&map, Qt::LeftButton, {}, view);
    clock.advance(interval);
    settle();
    EXPECT_EQ(page.root(), "src");
    EXPECT_EQ(page.selected(), std::nullopt) << "the double click's first click is no single click";

    // A single click selects only once the double-click interval passed.
    const QPoint core = centreOf(map, "src/lib/core.cpp");
    testing::mouseMove(&map, core);
    testing::mouseClick(&map, Qt::LeftButton, {}, core);
    settle();
    EXPECT_EQ(page.selected(), std::nullopt);
    clock.advance(interval);
    settle();
    EXPECT_EQ(page.selected(), "src/lib/core.cpp");
    ASSERT_NE(page.panel(), nullptr);
    EXPECT_EQ(page.panel()->findChild<QLabel *>(QStringLiteral("statusLabel"))->text(),
              QStringLiteral("Patterns only"));
    EXPECT_EQ(page.panel()->findChild<QLabel *>(QStringLiteral("measures"))->text(),
              QStringLiteral("30 lines \u00b7 30 B"));

    // The crumbs zoom out; the selection survives until the panel closes.
    auto *projectCrumb = page.breadcrumb().findChild<QAbstractButton *>();
    ASSERT_NE(projectCrumb, nullptr);
    projectCrumb->click();
    settle();
    EXPECT_EQ(page.root(), "");
    EXPECT_NE(page.panel(), nullptr);
    page.panel()->findChild<QAbstractButton *>(QStringLiteral("closeButton"))->click();
    settle();
    EXPECT_EQ(page.selected(), std::nullopt);
    EXPECT_EQ(page.panel(), nullptr);

    // A file in the root is selected by a click and not zoomed by a double.
    const QPoint readme = centreOf(map, "README.md");
    testing::mouseMove(&map, readme);
    testing::mouseDClick(&map, Qt::LeftButton, {}, readme);
    clock.advance(interval);
    settle();
    EXPECT_EQ(page.root(), "");
    testing::mouseClick(&map, Qt::LeftButton, {}, readme);
    clock.advance(interval);
    settle();
    ASSERT_NE(page.panel(), nullptr);
    EXPECT_EQ(page.panel()->findChild<QLabel *>(QStringLiteral("statusLabel"))->text(),
              QStringLiteral("Principles only"));

    // Open and Reveal hand over the file; "scope" opens its item's sheet.
    page.panel()->findChild<QAbstractButton *>(QStringLiteral("openButton"))->click();
    page.panel()->findChild<QAbstractButton *>(QStringLiteral("revealButton"))->click();
    ASSERT_EQ(documents.opened.size(), 1u);
    EXPECT_EQ(documents.opened[0].toLocalFile().toStdString(), fs::canonical(project / "README.md").string());
    EXPECT_EQ(reveal->revealed, documents.opened);
    auto *scope = page.panel()->findChild<QAbstractButton *>(QStringLiteral("scopeButton"));
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->toolTip(), QStringLiteral("Files this principle applies to"));
    scope->click();
    ASSERT_TRUE(page.panel()->matching().has_value());
    EXPECT_EQ(page.panel()->matching()->name, "Plain words");
    auto *sheet = page.panel()->findChild<QDialog *>(QStringLiteral("Plain words"));
    ASSERT_NE(sheet, nullptr);
    sheet->reject();
    EXPECT_FALSE(page.panel()->matching().has_value());
}

TEST_F(WorkspaceCoverageTest, EachCellIsAnItemNamedByItsPathAndShareThatTabReachesAndReturnActsOn)
{
    const std::unique_ptr<WorkspaceCoverage> shown = shownMap();
    ASSERT_TRUE(shown);
    WorkspaceCoverage &page = *shown;
    CoverageTreemapView &map = page.treemap();
    std::int64_t lines = 0;
    for (const TreemapCell &cell : map.cells())
        lines += cell.lines;
    QWidget &standIn = map.cellTargets().standIn();
    QAccessibleInterface *item = QAccessible::queryAccessibleInterface(&standIn);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->role(), QAccessible::ListItem);
    EXPECT_TRUE(item->state().focusable);

    // Tab goes from cell to cell, the stand-in over each and named by its
    // path and share; Return selects a file at once, with no double click
    // to wait for.
    standIn.setFocus(Qt::TabFocusReason);
    std::map<std::string, QString> names;
    for (std::size_t press = 0; press < map.cells().size(); ++press) {
        ASSERT_EQ(QApplication::focusWidget(), &standIn);
        ASSERT_EQ(map.cellTargets().current(), std::optional<std::size_t>(press));
        EXPECT_EQ(standIn.geometry(), map.cells()[press].rect.toAlignedRect()) << "over its cell";
        names[map.cells()[press].path] = item->text(QAccessible::Name);
        if (press + 1 < map.cells().size())
            testing::keyClick(&standIn, Qt::Key_Tab);
    }
    ASSERT_TRUE(names.contains("src/app/view.cpp"));
    const QString share = QString::number(std::lround(4000.0 / double(lines)));
    EXPECT_EQ(names["src/app/view.cpp"], QStringLiteral("src/app/view.cpp, ") + share +
                                             QStringLiteral("% of the lines, 40 lines \u00b7 Patterns and principles"));
    ASSERT_TRUE(names.contains("src/lib/core.cpp"));
    while (map.cells()[*map.cellTargets().current()].path != "src/lib/core.cpp") {
        testing::keyClick(&standIn, Qt::Key_Backtab);
        ASSERT_EQ(QApplication::focusWidget(), &standIn);
    }
    QWidget *reached = &standIn;
    testing::keyClick(reached, Qt::Key_Return);
    settle();
    EXPECT_EQ(page.selected(), "src/lib/core.cpp");
    EXPECT_EQ(page.root(), "");
}

// The file panel opened from a cell goes with the focus on its Close: the
// keyboard comes back to the cell of the file it showed, wherever the map
// has laid that cell out since, and never to nothing, from which Tab would
// start again at the window's first control.
TEST_F(WorkspaceCoverageTest, ClosingTheFilePanelGivesTheFocusBackToItsFilesCell)
{
    const std::unique_ptr<WorkspaceCoverage> shown = shownMap();
    ASSERT_TRUE(shown);
    WorkspaceCoverage &page = *shown;
    CoverageTreemapView &map = page.treemap();
    QWidget &standIn = map.cellTargets().standIn();
    const struct {
        const char *name;
        const char *file;
        // Zooms out of the folder the file was chosen in before closing.
        bool zoomOut;
    } cases[] = {
        {"a file in the root", "README.md", false},
        {"a file chosen in its folder, closed from the whole project", "src/lib/core.cpp", true},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        if (each.zoomOut)
            page.setRoot("src");
        settle();
        standIn.setFocus(Qt::TabFocusReason);
        while (map.cells()[*map.cellTargets().current()].path != each.file) {
            testing::keyClick(&standIn, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), &standIn);
        }
        testing::keyClick(&standIn, Qt::Key_Return);
        settle();
        ASSERT_NE(page.panel(), nullptr);
        if (each.zoomOut) {
            page.breadcrumb().findChild<QAbstractButton *>()->click();
            settle();
            ASSERT_EQ(page.root(), "");
        }
        auto *close = page.panel()->findChild<QAbstractButton *>(QStringLiteral("closeButton"));
        close->setFocus(Qt::TabFocusReason);
        testing::keyClick(close, Qt::Key_Space);
        settle();
        ASSERT_EQ(page.panel(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), &standIn)
            << "the focus is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        ASSERT_TRUE(map.cellTargets().current().has_value());
        EXPECT_EQ(map.cells()[*map.cellTargets().current()].path, each.file);
    }
}

// Escape closes the file panel, from the cell that opened it or from inside
// the panel, and the keyboard is back on the file's cell.
TEST_F(WorkspaceCoverageTest, EscapeClosesTheFilePanel)
{
    const std::unique_ptr<WorkspaceCoverage> shown = shownMap();
    ASSERT_TRUE(shown);
    WorkspaceCoverage &page = *shown;
    CoverageTreemapView &map = page.treemap();
    QWidget &standIn = map.cellTargets().standIn();
    for (const bool fromPanel : {false, true}) {
        SCOPED_TRACE(fromPanel ? "from the panel's Close" : "from the cell");
        standIn.setFocus(Qt::TabFocusReason);
        while (map.cells()[*map.cellTargets().current()].path != "README.md")
            testing::keyClick(&standIn, Qt::Key_Tab);
        testing::keyClick(&standIn, Qt::Key_Return);
        settle();
        ASSERT_NE(page.panel(), nullptr);
        QWidget *pressed = &standIn;
        if (fromPanel) {
            pressed = page.panel()->findChild<QAbstractButton *>(QStringLiteral("closeButton"));
            pressed->setFocus(Qt::TabFocusReason);
        }
        testing::keyClick(pressed, Qt::Key_Escape);
        settle();
        EXPECT_EQ(page.panel(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), &standIn);
        EXPECT_EQ(map.cells()[*map.cellTargets().current()].path, "README.md");
    }
}

TEST_F(WorkspaceCoverageTest, NamesWithControlCharactersShowTheirPicturesAndCopyAsThemselves)
{
    // Drawn as they are, a line feed breaks the name into two and a tab and
    // delete read as a space or as nothing: each name would read as another.
    const std::string folder = "we\tird\x7f";
    const std::string file = folder + "/in\nner/new\nline.txt";
    root = makeRoot(false);
    const fs::path project = makeProject("shop");
    writeTestFile(project / file, "one\ntwo\n");
    AppModel *session = root->openSession(project);
    runTask(session->refreshProjectSetup());
    WorkspaceCoverage page(*session, {}, pageServices());
    page.resize(1200, 700);
    page.show();
    ASSERT_TRUE(waitUntil([&page] { return page.mapState() == WorkspaceCoverage::MapState::treemap; }));
    page.setSelected(file);
    settle();
    ASSERT_NE(page.panel(), nullptr);

    auto *name = page.panel()->findChild<QLabel *>(QStringLiteral("fileName"));
    auto *path = page.panel()->findChild<QLabel *>(QStringLiteral("filePath"));
    for (QLabel *label : {name, path})
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    EXPECT_EQ(name->text().toStdString(), "new␊line.txt");
    EXPECT_EQ(name->accessibleName().toStdString(), "new\nline.txt");
    EXPECT_EQ(path->text().toStdString(), "we␉ird␡/in␊ner/new␊line.txt");
    EXPECT_EQ(path->accessibleName().toStdString(), file);

    // Copied by the keys or the menu, the whole path or a part of it is the
    // file's own characters.
    QClipboard *clipboard = QGuiApplication::clipboard();
    path->setSelection(0, int(path->text().size()));
    keyClick(path, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text().toStdString(), file);
    clipboard->clear();
    path->setSelection(3, 12);
    QContextMenuEvent opening(QContextMenuEvent::Mouse, QPoint(2, 2), path->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(path, &opening);
    auto *menu = path->findChild<QMenu *>(QStringLiteral("pathMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->actions().isEmpty());
    menu->actions().front()->trigger();
    menu->close();
    EXPECT_EQ(clipboard->text().toStdString(), "ird\x7f/in\nner/");

    struct Case {
        std::string root;
        QStringList links;
        QStringList readLinks;
        std::string current;
        std::string readCurrent;
    };
    const Case cases[] = {
        {folder, {QStringLiteral("shop")}, {QStringLiteral("shop")}, "we␉ird␡", folder},
        {folder + "/in\nner",
         {QStringLiteral("shop"), QStringLiteral("we␉ird␡")},
         {QStringLiteral("shop"), QString::fromStdString(folder)},
         "in␊ner",
         "in\nner"},
    };
    for (const Case &example : cases) {
        page.setRoot(example.root);
        settle();
        QStringList links;
        QStringList readLinks;
        for (auto *link : page.breadcrumb().findChildren<CoverageCrumbLink *>()) {
            links << link->text();
            readLinks << link->accessibleName();
        }
        EXPECT_EQ(links, example.links) << example.root;
        EXPECT_EQ(readLinks, example.readLinks) << example.root;
        auto *current = page.breadcrumb().findChild<QLabel *>(QStringLiteral("currentCrumb"));
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->textFormat(), Qt::PlainText);
        EXPECT_EQ(current->text().toStdString(), example.current);
        EXPECT_EQ(current->accessibleName().toStdString(), example.readCurrent);
    }
}

TEST_F(WorkspaceCoverageTest, ThePanelOpensNothingThatLeadsOutOfTheProject)
{
    const fs::path project = makeProject("linked");
    writeTestFile(home / "elsewhere/secret.txt", "outside\n");
    fs::create_directory_symlink(home / "elsewhere", project / "lib");
    CoverageFile file;
    file.path = "lib/secret.txt";
    CoverageFilePanel panel(project, file, {}, [] {}, {documents, reveal, {}});
    panel.openFile();
    panel.revealFile();
    EXPECT_TRUE(documents.opened.empty());
    EXPECT_TRUE(reveal->revealed.empty());
    EXPECT_EQ(panel.findChild<QLabel *>(QStringLiteral("panelProblem"))->text(),
              QStringLiteral("This file is no longer inside the project."));
    EXPECT_EQ(panel.findChild<QAbstractButton *>(QStringLiteral("scopeButton")), nullptr);
    const auto counts = panel.findChildren<QLabel *>(QStringLiteral("count"));
    ASSERT_EQ(counts.size(), 2);
    EXPECT_EQ(counts[0]->text(), QStringLiteral("0"));
}

// The file manager is handed the file the scan listed, by the bytes of its
// name and of the project folder's, whatever they are.
TEST_F(WorkspaceCoverageTest, ThePanelRevealsAFileByTheBytesOfItsName)
{
    const fs::path project = fs::canonical(makeProject("caf\xe9"));
    for (const std::string name : {"README.md", "caf\xe9.txt", "a b#c%25?.txt"}) {
        SCOPED_TRACE(name);
        writeTestFile(project / name, "x\n");
        CoverageFile file;
        file.path = name;
        reveal->revealed.clear();
        CoverageFilePanel panel(project, file, {}, [] {}, {documents, reveal, {}});
        panel.revealFile();
        ASSERT_EQ(reveal->revealed.size(), 1u);
        EXPECT_TRUE(reveal->revealed[0].isLocalFile());
        EXPECT_EQ(localFilePath(reveal->revealed[0]), project / name);
    }
}

} // namespace
} // namespace quorl::testing
