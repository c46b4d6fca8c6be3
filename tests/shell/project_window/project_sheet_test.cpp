#include "app/desktop_root_fixture.h"
#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"
#include "lifecycle/views/conventions_editor.h"
#include "platform/theme/appearance.h"
#include "platform/theme/contrast.h"
#include "widgets/style/lifecycle_style.h"
#include "project/project_profile.h"
#include "project/workspace_conventions.h"
#include "shell/project_window/project_sheet.h"
#include "shell/project_window/project_sheet_host.h"
#include "support/git_setup.h"
#include "support/pool_hold.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/wait_until.h"
#include "widgets/cards/colour_swatches.h"
#include "widgets/style/focus_ring.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using Page = ProjectSheetModel::Page;

QCoro::Task<LifecycleOverview> sheetTestOverview(std::shared_ptr<int> reads, LifecycleOverview overview)
{
    ++*reads;
    co_return overview;
}

void settleSheet()
{
    for (int turn = 0; turn < 6; ++turn)
        QCoreApplication::processEvents();
}

TEST(ColourSwatchesTest, PressingASwatchChoosesItsLowerCaseValueAndNoneChoosesNothing)
{
    ColourSwatches swatches(std::string("#2563eb"));
    std::vector<std::optional<std::string>> chosen;
    QObject::connect(&swatches, &ColourSwatches::chosen,
                     [&](const std::optional<std::string> &value) { chosen.push_back(value); });
    const auto button = [&](const char *name) {
        return swatches.findChild<ColourSwatchButton *>(QStringLiteral("swatch") + QString::fromUtf8(name));
    };
    ASSERT_EQ(swatches.findChildren<ColourSwatchButton *>().size(), 11);
    EXPECT_TRUE(button("Blue")->isChecked());
    EXPECT_EQ(button("Teal")->toolTip(), QStringLiteral("Teal"));
    struct Press {
        const char *swatch;
        std::optional<std::string> value;
    };
    for (const Press &press : {Press{"Teal", "#0d9488"}, Press{"None", std::nullopt}, Press{"Slate", "#475569"}}) {
        testing::mouseClick(button(press.swatch), Qt::LeftButton);
        EXPECT_EQ(swatches.selection(), press.value) << press.swatch;
        for (auto *each : swatches.findChildren<ColourSwatchButton *>())
            EXPECT_EQ(each->isChecked(), each == button(press.swatch)) << press.swatch;
    }
    EXPECT_EQ(chosen, (std::vector<std::optional<std::string>>{"#0d9488", std::nullopt, "#475569"}));
    // A colour from the file that no swatch has: nothing chosen, not even None.
    swatches.setSelection(std::string("#123456"));
    for (auto *each : swatches.findChildren<ColourSwatchButton *>())
        EXPECT_FALSE(each->isChecked());
}

// A screen reader reads the colours as one choice of several: radio
// buttons named by their colour, the chosen one checked.
TEST(ColourSwatchesTest, EachSwatchIsARadioButtonNamedByItsColour)
{
    ColourSwatches swatches(std::string("#2563eb"));
    swatches.show();
    const QList<ColourSwatchButton *> buttons = swatches.findChildren<ColourSwatchButton *>();
    ASSERT_EQ(std::size_t(buttons.size()), ColourSwatches::swatches().size());
    for (qsizetype index = 0; index < buttons.size(); ++index) {
        const ColourSwatches::Swatch &swatch = ColourSwatches::swatches()[std::size_t(index)];
        SCOPED_TRACE(swatch.name);
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(buttons[index]);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->role(), QAccessible::RadioButton);
        EXPECT_EQ(read->text(QAccessible::Name), QString::fromUtf8(swatch.name));
        EXPECT_TRUE(read->state().checkable);
        EXPECT_EQ(bool(read->state().checked), swatch.value == std::optional<std::string>("#2563eb"));
    }
}

// A chosen preset and the one the keyboard is on read apart, light and
// dark: the chosen card's face is filled as the sheet's current step is,
// with its thin edge kept, and only the focused card is ringed; a focused
// chosen card shows both.
TEST(ConventionPresetCardTest, AFocusedCardAChosenOneAndAFocusedChosenOneReadApart)
{
    for (const ColourScheme scheme : {ColourScheme::light, ColourScheme::dark}) {
        SCOPED_TRACE(scheme == ColourScheme::light ? "light" : "dark");
        FocusRing focusRing;
        QWidget window;
        window.setPalette(Appearance::palette(scheme));
        auto *column = new QVBoxLayout(&window);
        auto *elsewhere = new QLineEdit;
        auto *card = new ConventionPresetCard(QStringLiteral("Balanced"),
                                              QStringLiteral("Core principles without the overhead"), false);
        column->addWidget(elsewhere);
        column->addWidget(card);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Halfway down the card's side: its outer edge and the pixel inside
        // it, where a ring runs, against the ring's colour, and its face in
        // the padding, clear of its words, against a card at rest.
        const QColor rest = LifecycleStyle::card.in(window.palette());
        const auto pixel = [&](int x) {
            const QImage shown = card->grab().toImage();
            return shown.pixelColor(x * int(shown.devicePixelRatio()), shown.height() / 2);
        };
        const auto ringLike = [&](int x) { return contrastRatio(pixel(x), FocusRing::colourOn(*card)) < 1.5; };
        struct Look {
            bool chosen;
            bool focused;
        };
        for (const Look look : {Look{true, false}, Look{false, true}, Look{true, true}, Look{false, false}}) {
            SCOPED_TRACE(::testing::Message() << "chosen " << look.chosen << ", focused " << look.focused);
            card->setChecked(look.chosen);
            (look.focused ? static_cast<QWidget *>(card) : elsewhere)->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(focusRing.ringed() == card, look.focused);
            EXPECT_EQ(ringLike(0), look.focused) << "the outer edge";
            EXPECT_EQ(ringLike(1), look.focused) << "inside the edge";
            EXPECT_EQ(contrastRatio(pixel(8), rest) >= 1.05, look.chosen) << "the face";
        }
    }
}

class ProjectSheetTest : public ::testing::Test, protected testing::DesktopRootFixture {
protected:
    ProjectSheetTest()
    {
        folder = makeProject("harbour");
        lifecycle = std::make_unique<LifecycleOverviewModel>(clock, [this](std::shared_ptr<ProjectStore>, Date) {
            return sheetTestOverview(reads, overview);
        });
        ask.run = [this](const std::optional<std::string> &request) { asked.push_back(request.value_or("none")); };
    }

    ~ProjectSheetTest() override
    {
        sheet.reset();
        root->shutdown();
        settleSheet();
        QThreadPool::globalInstance()->waitForDone();
        settleSheet();
    }

    ProjectSheet &open(Page page = Page::name)
    {
        session = root->openSession(folder);
        session->setPendingProjectSheet(true);
        sheet = std::make_unique<ProjectSheet>(*session, *lifecycle, folder, ProjectSheetModel::read(folder), ask,
                                               page);
        sheet->show();
        settleSheet();
        return *sheet;
    }

    // The session's record once its open has ended.
    std::shared_ptr<ProjectStore> openedRecord()
    {
        AppModel *opened = root->openSession(folder);
        testing::runTask(opened->recordSettled());
        return opened->record();
    }

    QPushButton *button(const char *name) const
    {
        // A rebuilt foot's old buttons stay hidden until deleted.
        for (QPushButton *found : sheet->findChildren<QPushButton *>(QString::fromUtf8(name)))
            if (found->isVisible())
                return found;
        return nullptr;
    }

    void press(const char *name)
    {
        QPushButton *found = button(name);
        ASSERT_NE(found, nullptr) << name;
        testing::mouseClick(found, Qt::LeftButton);
        // Until what the press wrote has landed.
        ASSERT_TRUE(testing::waitUntil([this] { return !sheet || !sheet->busy(); })) << name;
        settleSheet();
    }

    static HousekeepingRow setupRow(SetupPart part, std::optional<QUuid> input = std::nullopt)
    {
        HousekeepingRow row;
        row.id = QUuid::createUuid();
        row.what = std::string(title(part));
        row.status = HousekeepingRow::Status::proposed;
        row.part = part;
        row.input = input;
        return row;
    }

    fs::path folder;
    AppModel *session = nullptr;
    LifecycleOverview overview;
    std::shared_ptr<int> reads = std::make_shared<int>(0);
    std::unique_ptr<LifecycleOverviewModel> lifecycle;
    ProjectManagerAction ask;
    std::vector<std::string> asked;
    std::unique_ptr<ProjectSheet> sheet;
};

TEST_F(ProjectSheetTest, WalksThePagesWritingWhatEachChoseAndReloadsTheSetUpPage)
{
    ProjectSheet &shown = open();
    EXPECT_EQ(shown.findChild<QLabel *>(QStringLiteral("sheetTitle"))->text(), QStringLiteral("New project"));
    EXPECT_EQ(shown.findChild<QLabel *>(QStringLiteral("sheetName"))->text(), QStringLiteral("\u00b7 harbour"));
    EXPECT_EQ(button("back"), nullptr);
    auto *field = shown.findChild<QLineEdit *>(QStringLiteral("nameField"));
    ASSERT_NE(field, nullptr);
    field->selectAll();
    testing::keyClicks(field, QStringLiteral("  "));
    settleSheet();
    // An empty name shows, and is written as, the folder's name.
    EXPECT_EQ(shown.findChild<QLabel *>(QStringLiteral("sheetName"))->text(), QStringLiteral("\u00b7 harbour"));
    testing::mouseClick(shown.findChild<ColourSwatchButton *>(QStringLiteral("swatchPink")), Qt::LeftButton);
    press("continue");
    EXPECT_EQ(shown.sheet().page(), Page::conventions);
    EXPECT_EQ(ProjectProfile::load(folder), (ProjectProfile{"harbour", "#db2777", std::nullopt}));
    EXPECT_EQ(*reads, 0);
    // The title keeps saying new until the sheet opens again.
    EXPECT_EQ(shown.findChild<QLabel *>(QStringLiteral("sheetTitle"))->text(), QStringLiteral("New project"));

    auto *vibe = shown.findChild<ConventionPresetCard *>(QStringLiteral("preset-vibe"));
    ASSERT_NE(vibe, nullptr);
    testing::mouseClick(vibe, Qt::LeftButton);
    settleSheet();
    EXPECT_TRUE(shown.sheet().conventions().empty());
    EXPECT_TRUE(shown.findChild<ConventionPresetCard *>(QStringLiteral("preset-vibe"))->isChecked());
    auto *dry = shown.findChild<QCheckBox *>(QStringLiteral("general:dry"));
    ASSERT_NE(dry, nullptr);
    testing::mouseClick(dry, Qt::LeftButton, {}, QPoint(8, dry->height() / 2));
    settleSheet();
    EXPECT_FALSE(shown.findChild<ConventionPresetCard *>(QStringLiteral("preset-vibe"))->isChecked());
    // A closed group still counts what is chosen in it.
    EXPECT_EQ(shown.findChild<QCheckBox *>(QStringLiteral("git:commit-as-you-go")), nullptr);
    EXPECT_EQ(shown.findChild<ConventionGroupHeader *>(QStringLiteral("group-general"))->count(),
              QStringLiteral("1/6"));
    press("continue");
    EXPECT_EQ(shown.sheet().page(), Page::setup);
    EXPECT_EQ(ProjectProfile::load(folder).conventions, std::vector<std::string>{"general:dry"});
    ASSERT_TRUE(testing::waitUntil([&] { return *reads == 1; }));
    EXPECT_EQ(button("continue"), nullptr);
    EXPECT_NE(shown.findChild<QLabel *>(QStringLiteral("noSetupRows")), nullptr);

    press("back");
    EXPECT_EQ(shown.sheet().page(), Page::conventions);
    press("continue");
    ASSERT_TRUE(testing::waitUntil([&] { return *reads == 2; }));
}

// Continue pressed from the keyboard (Return in a field, or Space on the
// button) puts the focus on the next page's first control, never on
// nothing as the old page and its Continue go.
TEST_F(ProjectSheetTest, EachPageContinuedToFromTheKeyboardHasTheFocus)
{
    ProjectSheet &shown = open();
    QApplication::setActiveWindow(&shown);
    ASSERT_TRUE(testing::waitForWindowActive(&shown));
    for (const Page next : {Page::conventions, Page::setup}) {
        SCOPED_TRACE(int(next));
        QPushButton *continuing = button("continue");
        ASSERT_NE(continuing, nullptr);
        if (next == Page::conventions) {
            // Return in the name field: the dialog around the sheet presses
            // its default button, the focus still in the field.
            auto *field = shown.findChild<QLineEdit *>(QStringLiteral("nameField"));
            field->setFocus(Qt::TabFocusReason);
            continuing->click();
        } else {
            continuing->setFocus(Qt::TabFocusReason);
            testing::keyClick(continuing, Qt::Key_Space);
        }
        ASSERT_TRUE(testing::waitUntil([&] { return !shown.busy() && shown.sheet().page() == next; }));
        settleSheet();
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "the focus is on nothing";
        EXPECT_TRUE(shown.isAncestorOf(focused));
        EXPECT_TRUE(focused->isVisible()) << focused->metaObject()->className();
    }
}

// The conventions are drawn anew at every choice: a convention ticked, a
// group opened or a preset chosen by the keyboard keeps the focus on the
// control standing in its place, ringed, rather than leaving it on nothing.
TEST_F(ProjectSheetTest, AConventionsChoiceByTheKeyboardKeepsTheFocusOnItsControl)
{
    const FocusRing ring;
    ProjectSheet &shown = open(Page::conventions);
    QApplication::setActiveWindow(&shown);
    ASSERT_TRUE(testing::waitForWindowActive(&shown));
    const auto shownControl = [&shown](const QString &name) -> QAbstractButton * {
        for (auto *found : shown.findChildren<QAbstractButton *>(name))
            if (found->isVisible())
                return found;
        return nullptr;
    };
    for (const char *name : {"general:kiss", "group-git", "preset-production", "general:dry"}) {
        SCOPED_TRACE(name);
        QAbstractButton *control = shownControl(QString::fromUtf8(name));
        ASSERT_NE(control, nullptr);
        control->setFocus(Qt::TabFocusReason);
        const std::set<std::string> before = shown.sheet().conventions();
        const std::set<std::string> opened = shown.sheet().expanded();
        testing::keyClick(control, Qt::Key_Space);
        settleSheet();
        ASSERT_TRUE(shown.sheet().conventions() != before || shown.sheet().expanded() != opened)
            << "the press chose nothing";
        QWidget *focused = QApplication::focusWidget();
        EXPECT_EQ(focused, shownControl(QString::fromUtf8(name)))
            << "the focus is on " << (focused ? focused->objectName().toStdString() : std::string("nothing"));
        EXPECT_TRUE(focused && ring.ringed() == focused) << "the keyboard's focus is ringed";
    }
}

TEST_F(ProjectSheetTest, LaterClosesTheSheetOnHomeKeepingWhatWasContinued)
{
    ProjectSheet &shown = open(Page::setup);
    int closed = 0;
    QObject::connect(&shown, &ProjectSheet::closed, [&] { ++closed; });
    session->setSection(WorkspaceSection::conversations);
    press("later");
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(session->pendingProjectSheet());
    EXPECT_EQ(session->section(), WorkspaceSection::home);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(ProjectProfile::load(folder), ProjectProfile());
}

TEST_F(ProjectSheetTest, ResolvingHandsTheSetupToTheProjectManager)
{
    struct Case {
        const char *what;
        std::vector<HousekeepingRow> rows;
        bool stage;
        std::vector<std::string> asked;
        std::vector<std::optional<SetupPart>> staged;
    };
    const std::vector<Case> cases{
        {"no rows", {}, false, {"Set up this project: first contact, from the start."}, {}},
        {"no rows, a stage", {}, true, {}, {std::nullopt}},
        {"a row", {setupRow(SetupPart::tests), setupRow(SetupPart::readme)}, false,
         {"Set up this project. Start at tests and gates."}, {}},
        {"a row, a stage", {setupRow(SetupPart::readme)}, true, {}, {SetupPart::readme}},
    };
    for (const Case &testCase : cases) {
        asked.clear();
        std::vector<std::optional<SetupPart>> staged;
        ask.stage = nullptr;
        if (testCase.stage)
            ask.stage = [&staged](const std::optional<SetupPart> &part) { staged.push_back(part); };
        overview.housekeeping = testCase.rows;
        testing::runTask(lifecycle->load(root->openSession(folder)->record()));
        open(Page::setup);
        ASSERT_EQ(sheet->sheet().page(), Page::setup);
        QAbstractButton *resolveNow = sheet->findChild<QAbstractButton *>(QStringLiteral("resolveNow"));
        ASSERT_NE(resolveNow, nullptr) << testCase.what;
        EXPECT_EQ(resolveNow->toolTip(), QStringLiteral("Ask the project manager: first contact")) << testCase.what;
        testing::mouseClick(resolveNow, Qt::LeftButton);
        settleSheet();
        EXPECT_FALSE(session->pendingProjectSheet()) << testCase.what;
        EXPECT_EQ(session->section(), WorkspaceSection::home) << testCase.what;
        EXPECT_EQ(asked, testCase.asked) << testCase.what;
        EXPECT_EQ(staged, testCase.staged) << testCase.what;
        ask.stage = nullptr;
        sheet.reset();
    }
}

// The overview is read again every 5 s and with every change the record
// announces, equal or not, while the person is on the set up page: the
// control that has the keyboard keeps it through a read that leaves the
// rows as they were, and where the rows did change the keyboard stays on
// the page, never on nothing.
TEST_F(ProjectSheetTest, TheSetUpPageKeepsTheKeyboardThroughTheOverviewsReads)
{
    const HousekeepingRow readme = setupRow(SetupPart::readme);
    const HousekeepingRow tests = setupRow(SetupPart::tests);
    std::shared_ptr<ProjectStore> record = openedRecord();
    struct Case {
        const char *name;
        const char *focused;
        std::vector<HousekeepingRow> rows;
        std::vector<std::string> warnings;
        bool sameControl;
    };
    const Case cases[] = {
        {"an equal read, on Later", "later", {readme, tests}, {}, true},
        {"an equal read, on a row", "dismiss", {readme, tests}, {}, true},
        {"news elsewhere", "later", {readme, tests}, {"The disk is nearly full."}, true},
        {"a row gone after", "dismiss", {readme}, {}, false},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        overview = LifecycleOverview{};
        overview.housekeeping = {readme, tests};
        testing::runTask(lifecycle->load(record));
        ProjectSheet &shown = open(Page::setup);
        QApplication::setActiveWindow(&shown);
        ASSERT_TRUE(testing::waitForWindowActive(&shown));
        QPushButton *control = button(each.focused);
        ASSERT_NE(control, nullptr);
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control);

        overview.housekeeping = each.rows;
        overview.warnings = each.warnings;
        testing::runTask(lifecycle->load(record));
        settleSheet();
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "the keyboard is on nothing";
        if (each.sameControl) {
            EXPECT_EQ(focused, control);
            EXPECT_EQ(focused->objectName(), QString::fromLatin1(each.focused));
        }
        EXPECT_TRUE(shown.isAncestorOf(focused));
        EXPECT_TRUE(focused->isVisible());
        sheet.reset();
        settleSheet();
    }
}

// The window, and with it the sheet, comes before the record has opened.
TEST_F(ProjectSheetTest, ASetUpPageShownBeforeTheRecordOpenedShowsItsRowsOnceItHas)
{
    overview.housekeeping = {setupRow(SetupPart::readme)};
    session = root->openSession(folder);
    session->setPendingProjectSheet(true);
    ASSERT_EQ(session->record(), nullptr);
    sheet = std::make_unique<ProjectSheet>(
        *session, *lifecycle, folder, ProjectSheetModel::read(folder), ask, Page::setup);
    sheet->show();
    EXPECT_EQ(button("dismiss"), nullptr);
    ASSERT_TRUE(testing::waitUntil([&] { return button("dismiss") != nullptr; }));
    EXPECT_NE(session->record(), nullptr);
    EXPECT_EQ(*reads, 1);
}

TEST_F(ProjectSheetTest, ARowsVerdictsResolveOrDismissIt)
{
    overview.housekeeping = {setupRow(SetupPart::readme)};
    testing::runTask(lifecycle->load(openedRecord()));
    ProjectSheet &shown = open(Page::setup);
    const int before = *reads;
    // Dismissing keeps the sheet open and reads the overview again.
    press("dismiss");
    ASSERT_TRUE(testing::waitUntil([&] { return *reads == before + 1; }));
    EXPECT_TRUE(session->pendingProjectSheet());
    EXPECT_EQ(shown.sheet().page(), Page::setup);
    // Without the record's engine the failure is the session's issue: the
    // record's own when it has one.
    EXPECT_EQ(session->issue(), "No project record is open.");
    session->setRecordIssue(std::string("The record could not be opened: the disk is full."));
    press("dismiss");
    ASSERT_TRUE(testing::waitUntil([&] { return *reads == before + 2; }));
    EXPECT_EQ(session->issue(), "The record could not be opened: the disk is full.");
    press("doIt");
    EXPECT_FALSE(session->pendingProjectSheet());
    EXPECT_EQ(asked, std::vector<std::string>{"Set up this project. Start at readme."});
}

TEST_F(ProjectSheetTest, PressesTakeTheirTurnsInTheOrderPressedWhileAPageIsWritten)
{
    struct Case {
        const char *what;
        Page from;
        std::vector<const char *> presses;
        Page ends;
        ProjectProfile written;
    };
    const std::vector<std::string> chosen{"general:dry", "general:kiss"};
    const std::vector<Case> cases{
        // The second Continue writes the page the first one moved to.
        {"continue twice", Page::name, {"continue", "continue"}, Page::setup,
         {"harbour", std::nullopt, chosen}},
        // Back steps back from the page the write moved to, not from the
        // page still shown while it was on its way.
        {"continue, then back", Page::conventions, {"continue", "back"}, Page::conventions,
         {std::nullopt, std::nullopt, chosen}},
        {"back, then continue", Page::conventions, {"back", "continue"}, Page::conventions,
         {"harbour", std::nullopt, std::nullopt}},
    };
    for (const Case &testCase : cases) {
        write(folder / ".quorl" / "project.json", "{}\n");
        open(testCase.from);
        sheet->sheet().setConventions({chosen.begin(), chosen.end()});
        {
            sheet->setUpdatesEnabled(false);
            testing::PoolHold pool;
            for (const char *name : testCase.presses) {
                QPushButton *found = button(name);
                ASSERT_NE(found, nullptr) << testCase.what << ": " << name;
                testing::mouseClick(found, Qt::LeftButton);
                settleSheet();
            }
            EXPECT_TRUE(sheet->busy()) << testCase.what;
        }
        sheet->setUpdatesEnabled(true);
        ASSERT_TRUE(testing::waitUntil([&] { return !sheet->busy(); })) << testCase.what;
        settleSheet();
        EXPECT_EQ(sheet->sheet().page(), testCase.ends) << testCase.what;
        EXPECT_EQ(ProjectProfile::load(folder), testCase.written) << testCase.what;
        EXPECT_EQ(sheet->sheet().error(), std::nullopt) << testCase.what;
        sheet.reset();
    }
}

TEST_F(ProjectSheetTest, APageWriteStillLandsWhenTheSheetClosesWhileItIsOnItsWay)
{
    open();
    sheet->setUpdatesEnabled(false);
    {
        testing::PoolHold pool;
        testing::mouseClick(button("continue"), Qt::LeftButton);
        settleSheet();
        ASSERT_TRUE(sheet->busy());
        sheet.reset();
    }
    ASSERT_TRUE(testing::waitUntil([&] { return ProjectProfile::load(folder).name == "harbour"; }));
}

TEST_F(ProjectSheetTest, ThePageTakesNoEditsWhileItsPartIsOnItsWay)
{
    // What was typed after Continue would show in the header but never
    // reach the file, since the next page writes only its own part.
    write(folder / ".quorl" / "project.json", "{}\n");
    open();
    auto *field = sheet->findChild<QLineEdit *>(QStringLiteral("nameField"));
    ASSERT_NE(field, nullptr);
    {
        sheet->setUpdatesEnabled(false);
        testing::PoolHold pool;
        QPushButton *continuing = button("continue");
        ASSERT_NE(continuing, nullptr);
        testing::mouseClick(continuing, Qt::LeftButton);
        settleSheet();
        ASSERT_TRUE(sheet->busy());
        EXPECT_FALSE(field->isEnabled());
        testing::keyClicks(field, QStringLiteral("typed late"));
        EXPECT_EQ(sheet->sheet().name(), "harbour");
    }
    sheet->setUpdatesEnabled(true);
    ASSERT_TRUE(testing::waitUntil([&] { return !sheet->busy(); }));
    settleSheet();
    EXPECT_EQ(sheet->sheet().page(), Page::conventions);
    EXPECT_EQ(ProjectProfile::load(folder).name, "harbour");

    // A write that fails gives the page back to edit, its sentence under it.
    sheet.reset();
    open();
    fs::remove(folder / ".quorl" / "project.json");
    fs::create_directories(folder / ".quorl" / "project.json");
    press("continue");
    ASSERT_TRUE(testing::waitUntil([&] { return !sheet->busy(); }));
    settleSheet();
    EXPECT_EQ(sheet->sheet().page(), Page::name);
    ASSERT_TRUE(sheet->sheet().error());
    QLineEdit *shown = nullptr;
    for (QLineEdit *found : sheet->findChildren<QLineEdit *>(QStringLiteral("nameField")))
        if (found->isVisible())
            shown = found;
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isEnabled());
}

TEST_F(ProjectSheetTest, AFailedWriteSaysWhatTheSheetAlwaysSaidAndKeepsThePage)
{
    write(folder / ".quorl" / "project.json", R"({"name": "Harbour"})");
    const ProjectSheetModel::Read before = ProjectSheetModel::read(folder);
    open();
    // The file turns into a folder after the sheet has read it.
    fs::remove(folder / ".quorl" / "project.json");
    fs::create_directories(folder / ".quorl" / "project.json");
    ProjectSheetModel reference(folder, before);
    const std::optional<ProjectProfile> namePage = reference.pageProfile();
    ASSERT_TRUE(namePage);
    reference.advanced(Page::name, *namePage, ProjectSheetModel::save(folder, *namePage, reference.saved()));
    ASSERT_TRUE(reference.error());
    press("continue");
    EXPECT_EQ(sheet->sheet().page(), Page::name);
    EXPECT_EQ(sheet->sheet().error(), reference.error());
    QLabel *error = nullptr;
    for (QLabel *found : sheet->findChildren<QLabel *>(QStringLiteral("sheetError")))
        if (found->isVisible())
            error = found;
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), QString::fromStdString(*reference.error()));
}

class ProjectSheetHostTest : public ProjectSheetTest {
protected:
    ProjectSheetHostTest()
    {
        other = makeProject("lighthouse");
        write(other / ".quorl" / "project.json", R"({"name": "Lighthouse"})");
        session = root->openSession(folder);
        window.resize(900, 700);
        window.show();
    }
    ~ProjectSheetHostTest() override { host.reset(); }

    ProjectSheetHost &start()
    {
        host = std::make_unique<ProjectSheetHost>(*session, *lifecycle, window);
        return *host;
    }
    int dialogs() const
    {
        int shown = 0;
        for (QDialog *dialog : window.findChildren<QDialog *>(QStringLiteral("projectSheetDialog")))
            shown += dialog->isVisible() ? 1 : 0;
        return shown;
    }

    fs::path other;
    QWidget window;
    std::unique_ptr<ProjectSheetHost> host;
};

TEST_F(ProjectSheetHostTest, TheSheetShowsOnceItsProfileIsReadForTheProjectStillOpen)
{
    session->setPendingProjectSheet(true);
    window.setUpdatesEnabled(false);
    {
        testing::PoolHold pool;
        ProjectSheetHost &shown = start();
        EXPECT_TRUE(shown.reading());
        EXPECT_EQ(shown.sheet(), nullptr);
        // Another project opens while the first one's profile is read.
        session->setProject(other);
        session->setPendingProjectSheet(true);
        settleSheet();
        EXPECT_EQ(shown.sheet(), nullptr);
    }
    window.setUpdatesEnabled(true);
    ASSERT_TRUE(testing::waitUntil([&] { return host->sheet() && !host->reading(); }));
    settleSheet();
    EXPECT_EQ(dialogs(), 1);
    EXPECT_EQ(host->sheet()->sheet().project(), other);
    EXPECT_EQ(host->sheet()->findChild<QLabel *>(QStringLiteral("sheetName"))->text(),
              QStringLiteral("\u00b7 Lighthouse"));
}

TEST_F(ProjectSheetHostTest, ASheetPutAwayWhileItsProfileIsReadNeverShows)
{
    session->setPendingProjectSheet(true);
    window.setUpdatesEnabled(false);
    {
        testing::PoolHold pool;
        start();
        session->setPendingProjectSheet(false);
        settleSheet();
    }
    window.setUpdatesEnabled(true);
    QThreadPool::globalInstance()->waitForDone();
    settleSheet();
    EXPECT_EQ(host->sheet(), nullptr);
    EXPECT_FALSE(host->reading());
    EXPECT_EQ(dialogs(), 0);
}

TEST_F(ProjectSheetHostTest, AnUnreadableSettingsFileShowsItsSentenceOnTheSheet)
{
    write(folder / ".quorl" / "project.json", "{\"name\": ");
    const ProjectSheetModel::Read expected = ProjectSheetModel::read(folder);
    ASSERT_FALSE(expected.profile);
    session->setPendingProjectSheet(true);
    start();
    ASSERT_TRUE(testing::waitUntil([&] { return host->sheet() != nullptr; }));
    settleSheet();
    QLabel *error = host->sheet()->findChild<QLabel *>(QStringLiteral("sheetError"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), QString::fromStdString(expected.failure));
}

} // namespace
} // namespace quorl
