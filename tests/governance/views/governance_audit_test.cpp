#include "core/files/file_access.h"
#include "governance/views/governance_audit.h"
#include "support/user_input.h"
#include "support/wait_until.h"
#include "widgets/text/symbol_view.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

GovernanceItem auditPattern(std::string name, std::vector<std::string> categories)
{
    GovernanceItem item;
    item.name = std::move(name);
    item.categories = std::move(categories);
    return item;
}

class GovernanceAuditTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    fs::path project = fs::path(temporary.path().toStdString()) / "shop";
    std::vector<GovernanceItem> items = {auditPattern("Cached prices", {"data:caching"}),
                                         auditPattern("Quiet logs", {"ops:logging", "ops:logging"}),
                                         auditPattern("Cache keys", {"data:caching"})};

    void SetUp() override { fs::create_directories(project / ".quorl"); }

    static QString summary(int covered, int listed)
    {
        return QStringLiteral("%1 of %2 recommended design scopes have a pattern. This is category coverage, not a "
                              "compliance check.")
            .arg(covered)
            .arg(listed);
    }
};

TEST_F(GovernanceAuditTest, TheProjectsSettingsFileNarrowsTheRowsWithoutEverBlocking)
{
    enum class Settings { none, text, fifo, zero };
    struct Case {
        const char *name;
        Settings settings;
        std::string text;
        std::size_t rows;
        int covered;
    };
    const Case cases[] = {
        {"no file", Settings::none, "", 29, 2},
        {"an empty array", Settings::text, R"({"activeCategories": []})", 0, 0},
        {"one known id and one unknown", Settings::text, R"({"activeCategories": ["ops:logging", "made:up"]})", 1,
         1},
        {"an array holding a number", Settings::text, R"({"activeCategories": ["ops:logging", 3]})", 29, 2},
        {"a string value", Settings::text, R"({"activeCategories": "ops:logging"})", 29, 2},
        {"a top-level array", Settings::text, R"([{"activeCategories": ["ops:logging"]}])", 29, 2},
        {"a FIFO", Settings::fifo, "", 29, 2},
        {"a link to an endless device", Settings::zero, "", 29, 2},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const fs::path settings = project / ".quorl/project.json";
        fs::remove(settings);
        if (test.settings == Settings::text)
            writeFileAtomically(settings, test.text);
        else if (test.settings == Settings::fifo)
            ASSERT_EQ(mkfifo(settings.c_str(), 0600), 0);
        else if (test.settings == Settings::zero)
            fs::create_symlink("/dev/zero", settings);

        GovernanceAudit sheet(project, items);
        sheet.show();
        // Until the read lands the whole catalogue shows.
        EXPECT_EQ(sheet.rows().size(), 29u);
        ASSERT_TRUE(waitUntil([&] { return sheet.loaded(); }));
        EXPECT_EQ(sheet.rows().size(), test.rows);
        EXPECT_EQ(sheet.summaryLine().text(), summary(test.covered, static_cast<int>(test.rows)));
        EXPECT_EQ(sheet.findChildren<SymbolView *>(QStringLiteral("mark")).size(), static_cast<qsizetype>(test.rows));
    }
}

TEST_F(GovernanceAuditTest, ARowNamesItsPatternsOnceInLibraryOrderOrSaysWhatTheScopeIsAbout)
{
    GovernanceAudit sheet(project, items);
    sheet.show();
    ASSERT_TRUE(waitUntil([&] { return sheet.loaded(); }));
    struct Case {
        const char *id;
        QString symbol;
        QString detail;
    };
    const Case cases[] = {
        {"data:caching", QStringLiteral("checkmark.circle.fill"), QStringLiteral("Cached prices, Cache keys")},
        {"ops:logging", QStringLiteral("checkmark.circle.fill"), QStringLiteral("Quiet logs")},
        {"data:models", QStringLiteral("circle"),
         QStringLiteral("How domain entities are defined, typed, and shared across layers")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.id);
        auto *row = sheet.findChild<QWidget *>(QString::fromLatin1(test.id));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->findChild<SymbolView *>(QStringLiteral("mark"))->name(), test.symbol);
        EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("detail"))->text(), test.detail);
    }
}

TEST_F(GovernanceAuditTest, ItReadsTheFileAgainEachTimeItIsShownAndClosesWithDoneOrEscape)
{
    QWidget page;
    page.show();
    QPointer<GovernanceAudit> sheet = GovernanceAudit::present(&page, project, items);
    ASSERT_TRUE(waitUntil([&] { return sheet->loaded(); }));
    EXPECT_EQ(sheet->rows().size(), 29u);
    writeFileAtomically(project / ".quorl/project.json", R"({"activeCategories": ["data:caching"]})");
    // Not watched: the open sheet keeps what it read.
    QApplication::processEvents();
    EXPECT_EQ(sheet->rows().size(), 29u);
    sheet->hide();
    sheet->show();
    ASSERT_TRUE(waitUntil([&] { return sheet->loaded(); }));
    EXPECT_EQ(sheet->rows().size(), 1u);

    sheet->doneButton().click();
    ASSERT_TRUE(waitUntil([&] { return sheet.isNull(); }));

    sheet = GovernanceAudit::present(&page, project, {});
    ASSERT_TRUE(waitUntil([&] { return sheet->loaded(); }));
    EXPECT_EQ(sheet->summaryLine().text(), summary(0, 1));
    testing::keyClick(sheet.data(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return sheet.isNull(); }));
}

} // namespace
} // namespace quorl::testing
