#include "app/project_manager.h"
#include "conversation_tools_fixture.h"
#include "lifecycle/pages/home/housekeeping_list.h"
#include "lifecycle/views/housekeeping_table.h"
#include "widgets/cards/status_pill.h"
#include "widgets/tables/table_cells.h"
#include "widgets/text/themed_label.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

HousekeepingRow housekeepingListRow(const std::string &what, HousekeepingRow::Status status)
{
    HousekeepingRow row;
    row.id = QUuid::createUuid();
    row.what = what;
    row.status = status;
    return row;
}

std::vector<std::string> housekeepingListNames(const std::vector<HousekeepingRow> &rows)
{
    std::vector<std::string> names;
    for (const HousekeepingRow &row : rows)
        names.push_back(row.what);
    return names;
}

TEST(HousekeepingListRows, ALimitCountsOnlyOpenRowsAndNoLimitKeepsEveryRow)
{
    using Status = HousekeepingRow::Status;
    const std::vector<HousekeepingRow> mixed{
        housekeepingListRow("a", Status::done),     housekeepingListRow("b", Status::proposed),
        housekeepingListRow("c", Status::toDo),     housekeepingListRow("d", Status::done),
        housekeepingListRow("e", Status::working),  housekeepingListRow("f", Status::toDo),
        housekeepingListRow("g", Status::proposed),
    };
    const std::vector<HousekeepingRow> done{housekeepingListRow("x", Status::done),
                                            housekeepingListRow("y", Status::done)};
    struct Case {
        const char *name;
        std::vector<HousekeepingRow> rows;
        std::optional<int> limit;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases{
        {"three of five open", mixed, 3, {"b", "c", "e"}},
        {"fewer than the limit", mixed, 10, {"b", "c", "e", "f", "g"}},
        {"only done rows, with a limit", done, 3, {}},
        {"only done rows, no limit", done, std::nullopt, {"x", "y"}},
        {"limit zero", mixed, 0, {}},
        {"no limit", mixed, std::nullopt, {"a", "b", "c", "d", "e", "f", "g"}},
    };
    for (const Case &each : cases)
        EXPECT_EQ(housekeepingListNames(HousekeepingList::rows(each.rows, each.limit)), each.shown) << each.name;
}

TEST(HousekeepingTableRows, OnlyProposedRowsOfferResolveAndDismissWordedForTheirKind)
{
    using Status = HousekeepingRow::Status;
    HousekeepingRow setUp = housekeepingListRow("Tests", Status::proposed);
    setUp.part = SetupPart::tests;
    HousekeepingRow finding = housekeepingListRow("Orphan worktree shop-x", Status::proposed);
    finding.input = QUuid::createUuid();
    struct Case {
        HousekeepingRow row;
        QString pill;
        bool buttons;
        QString help;
        QString dismiss;
    };
    const std::vector<Case> cases{
        {setUp, QStringLiteral("Set up"), true,
         QStringLiteral("Ask the project manager: ") + QString::fromStdString(FirstContact::request(SetupPart::tests)),
         QStringLiteral("None for this project")},
        {finding, QStringLiteral("Proposed"), true, QStringLiteral("Ask the project manager: Orphan worktree shop-x"),
         QStringLiteral("Dismiss")},
        {housekeepingListRow("Prune", Status::working), QStringLiteral("Working"), false, {}, {}},
        {housekeepingListRow("Prune", Status::toDo), QStringLiteral("To do"), false, {}, {}},
        {housekeepingListRow("Prune", Status::done), QStringLiteral("Done"), false, {}, {}},
    };
    for (const Case &each : cases) {
        std::vector<std::pair<QUuid, InputVerdict>> decided;
        HousekeepingTable table({each.row}, [&](const HousekeepingRow &row, InputVerdict verdict) {
            decided.emplace_back(row.id, verdict);
        });
        table.resize(900, 200);
        table.show();
        QCoreApplication::processEvents();
        const QString name = QString::fromStdString(each.row.what) + QLatin1Char(' ') + each.pill;
        auto *pill = table.findChild<StatusPill *>();
        ASSERT_TRUE(pill) << name.toStdString();
        EXPECT_EQ(pill->look().text, each.pill) << name.toStdString();
        auto *resolve = table.findChild<QAbstractButton *>(QStringLiteral("doIt"));
        auto *dismiss = table.findChild<QAbstractButton *>(QStringLiteral("dismiss"));
        EXPECT_EQ(resolve != nullptr, each.buttons) << name.toStdString();
        EXPECT_EQ(dismiss != nullptr, each.buttons) << name.toStdString();
        auto *title = table.findChild<TableTitle *>();
        ASSERT_TRUE(title);
        EXPECT_EQ(title->titleFont().weight(), each.row.status == Status::done ? QFont::Normal : QFont::Medium);
        // A screen reader reads the row by what it found, never by its id.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(title->parentWidget())->text(QAccessible::Name),
                  QString::fromStdString(each.row.what));
        if (!resolve || !dismiss)
            continue;
        EXPECT_EQ(resolve->toolTip(), each.help);
        EXPECT_EQ(dismiss->toolTip(), each.dismiss);
        EXPECT_EQ(dismiss->accessibleName(), each.dismiss);
        resolve->click();
        dismiss->click();
        const std::vector<std::pair<QUuid, InputVerdict>> both{{each.row.id, InputVerdict::doIt},
                                                               {each.row.id, InputVerdict::dismiss}};
        EXPECT_EQ(decided, both) << name.toStdString();
    }
}

class HousekeepingListTest : public ConversationToolsTest {
protected:
    void SetUp() override
    {
        ConversationToolsTest::SetUp();
        open();
    }
    static QString emptyText(QWidget &list)
    {
        auto *empty = list.findChild<QLabel *>(QStringLiteral("housekeepingEmpty"));
        return empty ? empty->text() : QString();
    }
};

TEST_F(HousekeepingListTest, AnEmptyListSaysWhetherItIsLimitedAndWarningsComeFirst)
{
    LifecycleOverview overview;
    overview.housekeeping = {housekeepingListRow("Old branch", HousekeepingRow::Status::done)};

    HousekeepingList limited(*session, overview, {}, 3);
    EXPECT_EQ(emptyText(limited), QStringLiteral("None open"));
    EXPECT_FALSE(limited.findChild<QWidget *>(QStringLiteral("home-warnings"))) << "no warnings, no chip area";

    HousekeepingList all(*session, overview, {}, std::nullopt);
    EXPECT_TRUE(all.findChild<HousekeepingTable *>());
    EXPECT_EQ(emptyText(all), QString());

    overview.housekeeping.clear();
    overview.warnings = {"A story lost its epic.", "A story lost its epic."};
    HousekeepingList none(*session, overview, {}, std::nullopt);
    EXPECT_EQ(emptyText(none), QStringLiteral("No findings"));
    QWidget *chips = none.findChild<QWidget *>(QStringLiteral("home-warnings"));
    ASSERT_TRUE(chips);
    EXPECT_EQ(none.layout()->indexOf(chips), 0);
}

} // namespace
} // namespace quorl::testing
