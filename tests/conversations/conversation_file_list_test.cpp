#include "conversations/conversation_file_list.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

TEST(ConversationFileListTest, StatusCodesReadAsTheirLabels)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"??", "Untracked"}, {"UU", "Conflict"},       {"AU", "Conflict"},         {"AA", "Conflict"},
        {"DD", "Conflict"},  {" D", "Deleted"},        {"D ", "Deleted"},          {"RM", "Renamed"},
        {"R ", "Renamed"},   {" M", "Working changes"}, {"M ", "Staged"},          {"A ", "Staged"},
        {"MM", "Staged + working"}, {"AM", "Staged + working"}, {"C ", "Staged"},
    };
    for (const auto &[code, label] : cases)
        EXPECT_EQ(ConversationFileList::codeLabel(code), label) << '"' << code << '"';
}

TEST(ConversationFileListTest, PathsAreLookedUpFromTheRepositorysTopLevel)
{
    ConversationGitSnapshot snapshot;
    snapshot.branch = "main";
    snapshot.repositoryRoot = "/work/repo";
    snapshot.status = {{"app/src/main.c", " M"}, {"top.txt", "??"}, {"main.c", "D "}};
    struct Case {
        std::string project;
        std::string listed;
        std::string label;
    };
    const std::vector<Case> cases{
        {"/work/repo/app", "src/main.c", "Working changes"},
        {"/work/repo/app", "/work/repo/top.txt", "Untracked"},
        {"/work/repo/app", "main.c", "No git changes"},
        {"/work/repo", "main.c", "Deleted"},
        {"/work/repo", "/elsewhere/main.c", "No git changes"},
    };
    for (const Case &test : cases)
        EXPECT_EQ(ConversationFileList::statusLabel(test.listed, snapshot, test.project), test.label)
            << test.listed << " in " << test.project;
    EXPECT_EQ(ConversationFileList::statusLabel("src/main.c", std::nullopt, "/work/repo/app"), "Unknown");
}

TEST(ConversationFileListTest, SampleStatusesWithoutATopLevelMatchTheListedPath)
{
    ConversationGitSnapshot sample;
    sample.status = {{"src/view.cpp", " M"}};

    EXPECT_EQ(ConversationFileList::statusLabel("src/view.cpp", sample, "/anywhere"), "Working changes");
}

TEST(ConversationFileListTest, TouchedPathsAreListedOnceRelativeToTheProjectAndSorted)
{
    const std::vector<std::string> touched{"/work/app/src/b.c", "src/b.c", "/work/app/./a.c", "/tmp/notes.md",
                                           "/work/app/src/b.c", "Z.txt"};

    EXPECT_EQ(ConversationFileList::paths(touched, "/work/app"),
              (std::vector<std::string>{"/tmp/notes.md", "Z.txt", "a.c", "src/b.c"}));
    EXPECT_TRUE(ConversationFileList::paths({}, "/work/app").empty());
}

TEST(ConversationFileListTest, ListedPathsOpenTheFileTheyName)
{
    EXPECT_EQ(ConversationFileList::url("src/b.c", "/work/app/"), QUrl::fromLocalFile(QStringLiteral("/work/app/src/b.c")));
    EXPECT_EQ(ConversationFileList::url("/tmp/notes.md", "/work/app"), QUrl::fromLocalFile(QStringLiteral("/tmp/notes.md")));
}

} // namespace
} // namespace quorl::testing
