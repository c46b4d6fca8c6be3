#include "governance/coverage/coverage_scan.h"
#include "governance/views/coverage_bars.h"
#include "governance/views/coverage_file_panel.h"
#include "governance/views/coverage_page_parts.h"
#include "governance/views/coverage_stats.h"
#include "governance/views/coverage_treemap_view.h"
#include "governance/views/treemap_canvas.h"
#include "governance/views/treemap_cell_targets.h"
#include "governance/views/treemap_hover_card.h"
#include "platform/theme/appearance.h"
#include "platform/theme/colour_scheme.h"
#include "support/manual_clock.h"
#include "support/user_input.h"
#include "support/views/focus_ring_shown.h"
#include "widgets/style/focus_ring.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

namespace quorl {
namespace {

// A project of `count` files in folders of twenty, each with `lines` lines
// more than its index.
std::shared_ptr<const CoverageScan> partsScanOf(int count, int lines)
{
    auto scan = std::make_shared<CoverageScan>();
    for (int index = 0; index < count; ++index) {
        CoverageFile file;
        file.path = "src/part" + std::to_string(index / 20) + "/file" + std::to_string(index) + ".ts";
        file.lines = lines + index % 97;
        if (index % 3 == 0)
            file.patterns = {"/p"};
        scan->files.push_back(std::move(file));
    }
    return scan;
}

// A treemap view whose root and selection live beside it, as they live in
// the page that binds them.
struct HeldTreemap {
    testing::ManualClock clock;
    std::string root;
    std::optional<std::string> selected;
    CoverageTreemapView map{
        clock, std::chrono::milliseconds(400),
        Binding<std::string>{[this] { return root; }, [this](const std::string &to) { root = to; }},
        Binding<std::optional<std::string>>{[this] { return selected; },
                                            [this](std::optional<std::string> to) { selected = to; }}};
};

TEST(CoveragePartsTest, ABigScanIsLaidOutOffTheMainThreadAndOnlyTheLatestIsShown)
{
    HeldTreemap held;
    auto &[clock, root, selected, map] = held;
    map.resize(900, 600);
    map.show();
    const auto laidOut = [&map](const std::shared_ptr<const CoverageScan> &scan) {
        return Treemap::cells(Treemap::tree(scan->files, ""), QRectF(0, 0, map.width(), map.height()),
                              CoverageTreemapView::gap, CoverageTreemapView::minimum);
    };
    const int files = int(CoverageTreemapView::offThreadFiles) + 1'000;
    const auto first = partsScanOf(files, 1);
    const auto second = partsScanOf(files, 500);
    // The second scan arrives while the first is still being laid out: the
    // first's cells never replace the second's.
    map.setScan(first);
    map.setScan(second);
    const std::vector<TreemapCell> expected = laidOut(second);
    ASSERT_NE(expected, laidOut(first));
    ASSERT_TRUE(testing::waitUntil([&] { return map.cells() == expected; }));
    testing::runPostedEvents(10);
    EXPECT_EQ(map.cells(), expected);

    // The keyboard's stand-in stands on the first cell, over it and named
    // by its share of the lines.
    std::int64_t lines = 0;
    for (const TreemapCell &cell : expected)
        lines += cell.lines;
    const QWidget &standIn = map.cellTargets().standIn();
    EXPECT_EQ(map.cellTargets().current(), std::optional<std::size_t>(0));
    EXPECT_EQ(standIn.geometry(), expected[0].rect.toAlignedRect());
    EXPECT_EQ(standIn.accessibleName(), TreemapCellTargets::name(expected[0], lines));

    // A small scan is laid out at once, and the stand-in with it.
    const auto small = partsScanOf(40, 3);
    map.setScan(small);
    ASSERT_EQ(map.cells(), laidOut(small));
    EXPECT_EQ(standIn.geometry(), map.cells()[0].rect.toAlignedRect());
    EXPECT_TRUE(standIn.isVisible());
    // A map of no cells offers no Tab stop.
    map.setScan(std::make_shared<CoverageScan>());
    EXPECT_EQ(map.cellTargets().current(), std::nullopt);
    EXPECT_FALSE(standIn.isVisible());
}

// Counts the paint events of the widgets it watches.
class CoveragePaintCount final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The largest difference of any channel of any pixel; the images' sizes
// must match.
int coverageLargestDifference(const QImage &first, const QImage &second)
{
    const QImage one = first.convertToFormat(QImage::Format_ARGB32);
    const QImage other = second.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            const QRgb a = one.pixel(x, y);
            const QRgb b = other.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        }
    }
    return largest;
}

// The widget's own paint alone, on white.
QImage coveragePaintOf(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

TEST(CoveragePartsTest, ABigMapPaintsItsFillsFromAPictureAndNeverItsItems)
{
    HeldTreemap held;
    auto &[clock, root, selected, map] = held;
    map.setPalette(Appearance::palette(ColourScheme::light));
    map.resize(700, 500);
    map.show();
    const auto scan = partsScanOf(int(CoverageTreemapView::offThreadFiles) + 400, 7);
    const std::vector<TreemapCell> expected = Treemap::cells(
        Treemap::tree(scan->files, ""), QRectF(0, 0, 700, 500), CoverageTreemapView::gap, CoverageTreemapView::minimum);
    map.setScan(scan);
    ASSERT_TRUE(testing::waitUntil([&] { return map.cells() == expected; }));
    auto *canvas = map.findChild<TreemapCanvas *>();
    ASSERT_NE(canvas, nullptr);

    // The keyboard's stand-in paints nothing, so a paint of the map never
    // reaches it.
    CoveragePaintCount counted;
    map.cellTargets().standIn().installEventFilter(&counted);
    canvas->installEventFilter(&counted);
    map.repaint();
    EXPECT_EQ(counted.paints, 1) << "only the canvas paints";
    EXPECT_TRUE(canvas->paintedPicture());

    // The picture shows what painting each cell shows, outlines on top.
    selected = expected[3].path;
    map.refresh();
    TreemapCanvas painted;
    painted.setPalette(canvas->palette());
    painted.resize(canvas->size());
    painted.draw(canvas->cells(), std::nullopt, selected);
    const QImage fromPicture = coveragePaintOf(*canvas);
    EXPECT_TRUE(canvas->paintedPicture());
    const QImage byCell = coveragePaintOf(painted);
    EXPECT_FALSE(painted.paintedPicture());
    ASSERT_EQ(fromPicture.size(), byCell.size());
    EXPECT_LE(coverageLargestDifference(fromPicture, byCell), 2);

    // A picture of the light fills is not shown in the dark: each cell is
    // painted in its dark fill until a layout makes a picture anew.
    map.setPalette(Appearance::palette(ColourScheme::dark));
    painted.setPalette(Appearance::palette(ColourScheme::dark));
    const QImage darkCanvas = coveragePaintOf(*canvas);
    EXPECT_FALSE(canvas->paintedPicture());
    EXPECT_LE(coverageLargestDifference(darkCanvas, coveragePaintOf(painted)), 1);
}

// A window with a button and then a Coverage map under it, as a page
// holds the map.
struct MapWindow {
    MapWindow()
    {
        column = new QVBoxLayout(&window);
        before = new QPushButton(QStringLiteral("Before"), &window);
        column->addWidget(before);
        map = new CoverageTreemapView(
            clock, std::chrono::milliseconds(400),
            Binding<std::string>{[this] { return root; }, [this](const std::string &to) { root = to; }},
            Binding<std::optional<std::string>>{[this] { return selected; },
                                                [this](std::optional<std::string> to) { selected = to; }},
            &window);
        column->addWidget(map, 1);
    }

    testing::ManualClock clock;
    std::string root;
    std::optional<std::string> selected;
    QWidget window;
    QVBoxLayout *column = nullptr;
    QPushButton *before = nullptr;
    CoverageTreemapView *map = nullptr;
};

TEST(CoveragePartsTest, TheFocusedCellOfABigMapShowsTheRingAndOnlyWhileItHasTheFocusDoesItPaint)
{
    FocusRing focusRing;
    MapWindow shown;
    QWidget &window = shown.window;
    window.setPalette(Appearance::palette(ColourScheme::light));
    QPushButton *before = shown.before;
    CoverageTreemapView *map = shown.map;
    window.resize(700, 540);
    window.show();
    QApplication::setActiveWindow(&window);
    const auto scan = partsScanOf(int(CoverageTreemapView::offThreadFiles) + 400, 7);
    map->setScan(scan);
    ASSERT_TRUE(testing::waitUntil([&] { return !map->cells().empty(); }));

    // Each cell Tab reaches carries the ring, over its cell, in sight and
    // painting on screen.
    const auto ringShows = [](QWidget &cell) {
        const auto *frame = cell.findChild<QWidget *>(QStringLiteral("focusRing"), Qt::FindDirectChildrenOnly);
        return frame && frame->isVisible() && frame->updatesEnabled() && cell.updatesEnabled()
               && !cell.visibleRegion().isEmpty() && testing::paintsFocusRing(cell);
    };
    QWidget &standIn = map->cellTargets().standIn();
    before->setFocus(Qt::TabFocusReason);
    testing::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &standIn);
    EXPECT_EQ(map->cellTargets().current(), std::optional<std::size_t>(0));
    EXPECT_EQ(focusRing.ringed(), &standIn);
    EXPECT_TRUE(ringShows(standIn));
    testing::keyClick(&standIn, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &standIn);
    EXPECT_EQ(map->cellTargets().current(), std::optional<std::size_t>(1));
    EXPECT_EQ(standIn.geometry(), map->cells()[1].rect.toAlignedRect());
    EXPECT_EQ(focusRing.ringed(), &standIn);
    EXPECT_TRUE(ringShows(standIn));

    // With the focus out of the map, a paint of it does not reach it.
    before->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), before);
    CoveragePaintCount counted;
    standIn.installEventFilter(&counted);
    window.repaint();
    EXPECT_EQ(counted.paints, 0);
}

// A click on a cell took the keyboard there in the person's eyes, yet the
// focus ring stayed on the cell the keyboard last stood on (the first, on
// coming in): the clicked cell takes the focus, file or folder, ring and all.
TEST(CoveragePartsTest, AClickedCellTakesTheFocusAndItsRing)
{
    FocusRing focusRing;
    MapWindow shown;
    QWidget &window = shown.window;
    CoverageTreemapView *map = shown.map;
    window.resize(700, 540);
    window.show();
    QApplication::setActiveWindow(&window);
    map->setScan(partsScanOf(40, 7));
    ASSERT_TRUE(testing::waitUntil([&] { return map->cells().size() > 3; }));
    QWidget &standIn = map->cellTargets().standIn();
    shown.before->setFocus(Qt::TabFocusReason);
    testing::keyClick(shown.before, Qt::Key_Tab);
    ASSERT_EQ(map->cellTargets().current(), std::optional<std::size_t>(0));
    for (const std::size_t clicked : {map->cells().size() - 1, std::size_t(2)}) {
        SCOPED_TRACE(map->cells()[clicked].path);
        const QPoint at = map->cells()[clicked].rect.center().toPoint();
        testing::mouseClick(map, Qt::LeftButton, {}, at);
        EXPECT_EQ(QApplication::focusWidget(), &standIn);
        EXPECT_EQ(map->cellTargets().current(), std::optional<std::size_t>(clicked));
        EXPECT_EQ(standIn.geometry(), map->cells()[clicked].rect.toAlignedRect());
        EXPECT_EQ(focusRing.ringed(), &standIn);
    }
}

// A map of as many cells as files, all in the project's top folder.
std::shared_ptr<const CoverageScan> flatScanOf(int count)
{
    auto scan = std::make_shared<CoverageScan>();
    for (int index = 0; index < count; ++index) {
        CoverageFile file;
        file.path = "file" + std::to_string(index) + ".ts";
        file.lines = 1 + index % 7;
        scan->files.push_back(std::move(file));
    }
    return scan;
}

TEST(CoveragePartsTest, TabWalksIntoAMapOfFiftyThousandCellsAndOutOfItAtEitherEnd)
{
    FocusRing focusRing;
    MapWindow shown;
    QWidget &window = shown.window;
    QPushButton *before = shown.before;
    CoverageTreemapView *map = shown.map;
    auto *after = new QPushButton(QStringLiteral("After"), &window);
    shown.column->addWidget(after);
    window.resize(1000, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    constexpr std::size_t files = 50'000;
    map->setScan(flatScanOf(int(files)));
    ASSERT_TRUE(testing::waitUntil([&] { return map->cells().size() == files; }));
    testing::runPostedEvents(10);
    std::int64_t lines = 0;
    for (const TreemapCell &cell : map->cells())
        lines += cell.lines;
    const auto focusedName = [] {
        const QWidget *focused = QApplication::focusWidget();
        return focused ? focused->accessibleName() : QString();
    };
    const auto named = [&](std::size_t index) { return TreemapCellTargets::name(map->cells()[index], lines); };

    // In with Tab, on the first cell, ringed and painted with the window.
    before->setFocus(Qt::TabFocusReason);
    testing::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(map->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(focusedName(), named(0));
    EXPECT_EQ(QApplication::focusWidget()->geometry(), map->cells()[0].rect.toAlignedRect());
    EXPECT_EQ(focusRing.ringed(), QApplication::focusWidget());
    window.repaint();
    testing::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focusedName(), named(1));
    window.repaint();
    testing::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(focusedName(), named(0));
    testing::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), before);

    // In with Shift+Tab, on the last cell; Tab from there leaves the map.
    after->setFocus(Qt::TabFocusReason);
    testing::keyClick(after, Qt::Key_Backtab);
    ASSERT_TRUE(map->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(focusedName(), named(files - 1));
    window.repaint();
    testing::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);

    // Ctrl+Tab leaves from any cell, either way.
    before->setFocus(Qt::TabFocusReason);
    testing::keyClick(before, Qt::Key_Tab);
    testing::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(focusedName(), named(1));
    testing::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), after);
    testing::keyClick(after, Qt::Key_Backtab);
    testing::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);

    // However many cells, the map holds a handful of widgets.
    EXPECT_LT(map->findChildren<QWidget *>().size(), 10);
}

TEST(CoveragePartsTest, TheScanNoteTellsTheAgeOnlyFromAMinuteOn)
{
    const Date now = Date(std::chrono::seconds(1'800'000'000));
    CoverageScan scan;
    struct Case {
        int age;
        const char *note;
    };
    const Case cases[] = {{59, "Scanned just now"},       {60, "Scanned 1m ago"},      {-20, "Scanned just now"},
                          {3660, "Scanned 1h 01m ago"},   {7200, "Scanned 2h ago"},    {90000, "Scanned 1d ago"}};
    for (const Case &example : cases) {
        scan.scannedAt = now - std::chrono::seconds(example.age);
        EXPECT_EQ(CoveragePageParts::scanTime(false, &scan, now).toStdString(), example.note) << example.age;
    }
    EXPECT_EQ(CoveragePageParts::scanTime(true, &scan, now), QStringLiteral("Scanning\u2026"));
    EXPECT_EQ(CoveragePageParts::scanTime(false, nullptr, now), QStringLiteral("Not scanned"));
}

TEST(CoveragePartsTest, TheBreadcrumbLinksEveryFolderButTheCurrentOne)
{
    struct Case {
        std::string root;
        QStringList links;
        QStringList paths;
        QString current;
        std::vector<std::string> zoomed;
    };
    const Case cases[] = {
        {"src/app", {QStringLiteral("shop"), QStringLiteral("src")}, {QString(), QStringLiteral("src")},
         QStringLiteral("app"), {"", "src"}},
        {"src//app/", {QStringLiteral("shop"), QStringLiteral("src")}, {QString(), QStringLiteral("src")},
         QStringLiteral("app"), {"", "src"}},
        {"", {}, {}, QStringLiteral("shop"), {}},
        // An ampersand in a folder's name is a letter of it, not a key.
        {"R&D/src", {QStringLiteral("shop"), QStringLiteral("R&D")}, {QString(), QStringLiteral("R&D")},
         QStringLiteral("src"), {"", "R&D"}},
        // A name that is no UTF-8 is shown with a replacement character but
        // zooms out to the folder by its own bytes, which the scan lists.
        {"caf\xe9/src", {QStringLiteral("shop"), QStringLiteral("caf\uFFFD")},
         {QString(), QStringLiteral("caf\uFFFD")}, QStringLiteral("src"), {"", "caf\xe9"}},
    };
    for (const Case &example : cases) {
        std::vector<std::string> zoomed;
        std::unique_ptr<QWidget> crumbs(CoveragePageParts::breadcrumb(
            QStringLiteral("shop"), example.root, [&zoomed](std::string path) { zoomed.push_back(path); }, nullptr));
        QStringList links;
        QStringList paths;
        for (auto *link : crumbs->findChildren<CoverageCrumbLink *>()) {
            links << link->text();
            paths << link->property("path").toString();
            EXPECT_TRUE(link->shortcut().isEmpty()) << link->text().toStdString();
            link->click();
        }
        EXPECT_EQ(links, example.links) << example.root;
        EXPECT_EQ(paths, example.paths) << example.root;
        EXPECT_EQ(zoomed, example.zoomed) << example.root;
        auto *current = crumbs->findChild<QLabel *>(QStringLiteral("currentCrumb"));
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->text(), example.current);
        EXPECT_EQ(current->font().weight(), QFont::DemiBold);
    }
}

// A root deeper than the toolbar has room for, or named at length, must
// neither widen the page past its window nor squeeze the crumbs over each
// other until none is left to zoom out with: the folders after the
// project's give way to an ellipsis, the project's crumb and those nearest
// the current folder stay whole and in the row.
TEST(CoveragePartsTest, ABreadcrumbWiderThanItsRoomFoldsTheFoldersAfterTheProject)
{
    std::string deep;
    for (int depth = 0; depth < 200; ++depth)
        deep += (depth > 0 ? "/" : "") + std::string(1, char('a' + depth % 26));
    struct Case {
        std::string root;
        int width;
        // What the row shows, left to right.
        QStringList shown;
    };
    const Case cases[] = {
        {"src/app", 600, {QStringLiteral("shop"), QStringLiteral("\u203a"), QStringLiteral("src"),
                          QStringLiteral("\u203a"), QStringLiteral("app")}},
        {deep, 100, {QStringLiteral("shop"), QStringLiteral("\u203a"), QStringLiteral("\u2026"),
                     QStringLiteral("\u203a"), QStringLiteral("q"), QStringLiteral("\u203a"), QStringLiteral("r")}},
        {deep, 400, {}},
        {"src/" + std::string(250, 'n'), 300, {QStringLiteral("shop"), QStringLiteral("\u203a"),
                                               QStringLiteral("\u2026"), QStringLiteral("\u203a"),
                                               QString(250, QLatin1Char('n'))}},
    };
    for (const Case &example : cases) {
        std::vector<std::string> zoomed;
        std::unique_ptr<QWidget> crumbs(CoveragePageParts::breadcrumb(
            QStringLiteral("shop"), example.root, [&zoomed](std::string path) { zoomed.push_back(path); }, nullptr));
        EXPECT_LE(crumbs->minimumSizeHint().width(), example.width) << example.root;
        crumbs->resize(example.width, crumbs->sizeHint().height());
        crumbs->show();
        QCoreApplication::processEvents();

        std::vector<QWidget *> pieces;
        for (QWidget *piece : crumbs->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (piece->isVisibleTo(crumbs.get()))
                pieces.push_back(piece);
        std::sort(pieces.begin(), pieces.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
        QStringList shown;
        for (QWidget *piece : pieces) {
            auto *link = qobject_cast<QAbstractButton *>(piece);
            auto *label = qobject_cast<QLabel *>(piece);
            shown << (link ? link->text() : label ? label->text() : QString());
            EXPECT_GE(piece->x(), 0) << shown.back().toStdString();
            EXPECT_GT(piece->width(), 0) << shown.back().toStdString();
        }
        for (std::size_t index = 0; index + 1 < pieces.size(); ++index) {
            EXPECT_LE(pieces[index]->geometry().right(), pieces[index + 1]->x()) << example.root.substr(0, 20);
            // Every crumb but the current one is shown whole, in the row.
            EXPECT_GE(pieces[index]->width(), pieces[index]->sizeHint().width());
            EXPECT_LE(pieces[index]->geometry().right(), example.width);
        }
        if (!example.shown.isEmpty())
            EXPECT_EQ(shown, example.shown) << example.root.substr(0, 20);
        ASSERT_GE(pieces.size(), 3u);
        EXPECT_EQ(shown.front(), QStringLiteral("shop"));
        EXPECT_EQ(pieces.back()->objectName(), QStringLiteral("currentCrumb"));
        EXPECT_EQ(shown.back(), QString::fromStdString(Treemap::components(example.root).back()));
        // The project's crumb still zooms out all the way.
        qobject_cast<QAbstractButton *>(pieces.front())->click();
        EXPECT_EQ(zoomed, std::vector<std::string>{""});
    }
}

TEST(CoveragePartsTest, TheHoverCardFlipsNearTheEdgesButNeverPastTheCorner)
{
    const QSizeF view(800, 400);
    struct Case {
        QPointF pointer;
        QPointF origin;
    };
    const Case cases[] = {
        {{10, 10}, {24, 28}},
        {{700, 10}, {366, 28}},
        {{10, 390}, {24, 328}},
        {{300, 50}, {314, 68}},
    };
    for (const Case &example : cases)
        EXPECT_EQ(TreemapHoverCard::origin(example.pointer, view), example.origin) << example.pointer.x();
    EXPECT_EQ(TreemapHoverCard::origin({100, 30}, QSizeF(200, 60)), QPointF(0, 0));

    TreemapHoverCard card;
    card.describe({"src/app", "app", {}, CoverageStatus::patterns, 120, 1, true});
    EXPECT_EQ(card.pathText(), QStringLiteral("src/app/"));
    EXPECT_EQ(card.countsText(), QStringLiteral("1 files \u00b7 120 lines"));
    card.describe({"src/app/main.cpp", "main.cpp", {}, CoverageStatus::both, 1, 1, false});
    EXPECT_EQ(card.countsText(), QStringLiteral("1 lines \u00b7 Patterns and principles"));
}

TEST(CoveragePartsTest, TheHoverCardShowsControlCharactersInANameAsTheirPictures)
{
    // A line feed drawn as nothing would read as another file's name,
    // "newline.txt"; a tab and delete would read as a space or as nothing.
    const std::string odd = "new\nline\tname\x7f.txt";
    auto scan = std::make_shared<CoverageScan>();
    CoverageFile file;
    file.path = odd;
    file.lines = 40;
    scan->files.push_back(std::move(file));

    MapWindow shown;
    shown.window.resize(500, 400);
    shown.window.show();
    ASSERT_TRUE(testing::waitForWindowExposed(&shown.window));
    shown.map->setScan(scan);
    ASSERT_TRUE(testing::waitUntil([&] { return !shown.map->cells().empty(); }));
    const TreemapCell cell = shown.map->cells().front();
    ASSERT_EQ(cell.path, odd);
    testing::mouseMove(shown.map, cell.rect.center().toPoint());

    auto *card = shown.map->findChild<TreemapHoverCard *>(QStringLiteral("treemapHoverCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->pathText().toStdString(), "new␊line␉name␡.txt");
    // Read out, the name is the file's own.
    EXPECT_EQ(TreemapHoverCard::path(cell).toStdString(), odd);
    EXPECT_TRUE(TreemapCellTargets::name(cell, 40).startsWith(QString::fromStdString(odd + ", ")));
}

TEST(CoveragePartsTest, ZoomingGoesToTheFolderBelowTheRootThatHoldsTheFile)
{
    struct Case {
        TreemapCell cell;
        std::string root;
        std::optional<std::string> target;
    };
    const Case cases[] = {
        {{"src/app", "app", {}, CoverageStatus::both, 1, 1, true}, "", "src/app"},
        {{"src/app/deep/main.cpp", "main.cpp", {}, CoverageStatus::both, 1, 1, false}, "", "src"},
        {{"src/app/deep/main.cpp", "main.cpp", {}, CoverageStatus::both, 1, 1, false}, "src", "src/app"},
        {{"README.md", "README.md", {}, CoverageStatus::both, 1, 1, false}, "", std::nullopt},
        {{"src/a.cpp", "a.cpp", {}, CoverageStatus::both, 1, 1, false}, "src", std::nullopt},
    };
    for (const Case &example : cases)
        EXPECT_EQ(CoverageTreemapView::zoomTarget(example.cell, example.root), example.target) << example.cell.path;
}

TEST(CoveragePartsTest, TotalsAndBarsCountEachKindOfFile)
{
    CoverageScan scan;
    scan.files = {{"a", 1000, 3, {"/p"}, {"/q"}}, {"b", 536, 1, {}, {"/q"}}, {"c", 0, 0, {}, {}}};
    const auto figures = CoverageStats::figures(&scan);
    const std::array<std::optional<QString>, 4> expected = {QStringLiteral("3"), QStringLiteral("1.5 KB"),
                                                            QStringLiteral("1"), QStringLiteral("1")};
    EXPECT_EQ(figures, expected);
    EXPECT_EQ(CoverageStats::figures(nullptr), (std::array<std::optional<QString>, 4>{}));
    EXPECT_NEAR(CoverageBars::shares(&scan)->patterns, 1.0 / 3.0, 1e-9);
    EXPECT_NEAR(CoverageBars::shares(&scan)->principles, 2.0 / 3.0, 1e-9);
    EXPECT_EQ(CoverageBars::shares(nullptr).has_value(), false);
    CoverageScan empty;
    EXPECT_EQ(CoverageBars::shares(&empty)->patterns, 0.0);
    EXPECT_EQ(CoverageStats::figures(&empty)[1], QStringLiteral("0 B"));

    CoverageStats grid(true);
    grid.setScan(std::make_shared<const CoverageScan>(scan));
    EXPECT_EQ(grid.findChild<QLabel *>(QStringLiteral("diskValue"))->text(), QStringLiteral("1.5 KB"));
    grid.setScan(nullptr);
    EXPECT_EQ(grid.findChild<QLabel *>(QStringLiteral("filesValue"))->text(), QStringLiteral("\u2014"));
}

TEST(CoveragePartsTest, PanelNamesComeFromTheItemsOrElseFromTheIdentifier)
{
    GovernanceItem first;
    first.url = "/p/.quorl/patterns/errors.md";
    first.name = "Errors";
    GovernanceItem second = first;
    second.name = "Second";
    const std::vector<GovernanceItem> items = {first, second};
    EXPECT_EQ(CoverageFilePanel::resolve(items, "/p/.quorl/patterns/errors.md")->name, "Errors");
    EXPECT_EQ(CoverageFilePanel::resolve(items, "/P/.quorl/patterns/errors.md"), nullptr);
    EXPECT_EQ(CoverageFilePanel::entryName(items, "/p/.quorl/patterns/errors.md"), QStringLiteral("Errors"));
    EXPECT_EQ(CoverageFilePanel::entryName(items, "/p/x/patterns/error-handling.md"), QStringLiteral("error-handling"));
    const std::pair<std::string, QString> names[] = {{"docs/guide/setup.md", QStringLiteral("setup.md")},
                                                     {"README.md", QStringLiteral("README.md")},
                                                     {"//", QStringLiteral("//")},
                                                     {"", QString()}};
    for (const auto &[path, name] : names)
        EXPECT_EQ(CoverageFilePanel::displayName(path), name) << path;
}

} // namespace
} // namespace quorl
