#include "core/files/file_access.h"
#include "governance/governance_active_categories.h"
#include "support/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

using Active = std::optional<std::set<std::string>>;

TEST(GovernanceActiveCategoriesTest, OnlyAnArrayOfStringsNamesTheProjectsScopes)
{
    struct Case {
        const char *name;
        std::optional<std::string> file;
        Active expected;
    };
    const Case cases[] = {
        {"no file", std::nullopt, std::nullopt},
        {"empty array", R"({"activeCategories": []})", std::set<std::string>{}},
        {"strings, one twice", R"({"activeCategories": ["ops:logging", "made:up", "ops:logging"]})",
         std::set<std::string>{"ops:logging", "made:up"}},
        {"an array holding a number", R"({"activeCategories": ["ops:logging", 7]})", std::nullopt},
        {"a string value", R"({"activeCategories": "ops:logging"})", std::nullopt},
        {"no key", R"({"name": "Shop"})", std::nullopt},
        {"a top-level array", R"([{"activeCategories": ["ops:logging"]}])", std::nullopt},
        {"not JSON", "{activeCategories", std::nullopt},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        QTemporaryDir folder;
        const fs::path project = folder.path().toStdString();
        if (test.file) {
            fs::create_directories(project / ".quorl");
            writeFileAtomically(project / ".quorl/project.json", *test.file);
        }
        EXPECT_EQ(governanceActiveCategories(project), test.expected);
    }
}

TEST(GovernanceActiveCategoriesTest, AFifoInPlaceOfTheSettingsFileIsNotWaitedOn)
{
    QTemporaryDir folder;
    const fs::path project = folder.path().toStdString();
    fs::create_directories(project / ".quorl");
    ASSERT_EQ(mkfifo((project / ".quorl/project.json").c_str(), 0600), 0);
    EXPECT_EQ(testing::runTask(loadGovernanceActiveCategories(project)), std::nullopt);
    fs::remove(project / ".quorl/project.json");
    fs::create_symlink("/dev/zero", project / ".quorl/project.json");
    EXPECT_EQ(testing::runTask(loadGovernanceActiveCategories(project)), std::nullopt);
}

} // namespace
} // namespace quorl
