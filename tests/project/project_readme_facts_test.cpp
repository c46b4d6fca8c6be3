#include "project/project_readme_facts.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

TEST(ProjectReadmeFacts, FindsTheFoundationMarkerWithOrWithoutAVersion)
{
    QTemporaryDir dir;
    const fs::path project = dir.path().toStdString();
    EXPECT_EQ(ProjectReadmeFacts::claudeLine(project), "Foundation block · missing");
    struct Case {
        std::string text;
        const char *line;
    };
    const std::vector<Case> cases{
        {"# Notes\n<!-- quorl:foundation -->\nbody\n", "Foundation block · present"},
        {"<!--quorl:foundation v3-->", "Foundation block · present"},
        {"<!--  quorl:foundation   v12  -->", "Foundation block · present"},
        {"<!-- quorl:foundation v -->", "Foundation block · missing"},
        {"<!-- Quorl:Foundation -->", "Foundation block · missing"},
        {"quorl:foundation", "Foundation block · missing"},
        {std::string("<!-- quorl:foundation -->\xff\xfe"), "Foundation block · missing"},
    };
    for (const Case &testCase : cases) {
        std::ofstream(project / "CLAUDE.md", std::ios::binary | std::ios::trunc) << testCase.text;
        EXPECT_EQ(ProjectReadmeFacts::claudeLine(project), testCase.line) << testCase.text;
    }
    fs::remove(project / "CLAUDE.md");
    fs::create_directory(project / "CLAUDE.md");
    EXPECT_EQ(ProjectReadmeFacts::claudeLine(project), "Foundation block · missing");
}

// The line is worked out on a pool thread each time the settings page is
// drawn: a pipe in the file's place, which no one writes, must not keep it
// waiting for ever, nor a device that never ends be read.
TEST(ProjectReadmeFacts, APipeOrADeviceInPlaceOfClaudeMdIsMissingAtOnce)
{
    QTemporaryDir dir;
    const fs::path project = dir.path().toStdString();
    const fs::path claude = project / "CLAUDE.md";
    ASSERT_EQ(::mkfifo(claude.c_str(), 0600), 0);
    EXPECT_EQ(ProjectReadmeFacts::claudeLine(project), "Foundation block · missing");
    fs::remove(claude);
    fs::create_symlink("/dev/zero", claude);
    EXPECT_EQ(ProjectReadmeFacts::claudeLine(project), "Foundation block · missing");
}

TEST(ProjectReadmeFacts, SummarisesTheReadme)
{
    struct Case {
        std::optional<std::string> readme;
        const char *summary;
    };
    const std::vector<Case> cases{
        {std::nullopt, "Missing"},
        {"# Harbour\n", "Says nothing beyond its title"},
        {"# Harbour\n\nBoats  in\tthe\nbay.\n", "6 words"},
        {"# Harbour\n\nOne\n", "3 words"},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(ProjectReadmeFacts::readmeSummary(testCase.readme), testCase.summary);
}

} // namespace
} // namespace quorl
