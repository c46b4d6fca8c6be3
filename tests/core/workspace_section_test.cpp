#include "core/json/decoding_error.h"
#include "core/workspace_section.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using S = WorkspaceSection;

TEST(WorkspaceSectionTest, KeepsItsTitlesModesAndGroups)
{
    struct Case {
        S section;
        std::string_view raw;
        std::string_view title;
        std::optional<S> mode;
    };
    const Case cases[] = {
        {S::home, "home", "Home", S::home},
        {S::planning, "planning", "Planning", S::planning},
        {S::stories, "stories", "Stories", S::stories},
        {S::epics, "epics", "Epics", S::epics},
        {S::releases, "releases", "Releases", S::releases},
        {S::tests, "tests", "Tests", S::tests},
        {S::surfaces, "surfaces", "Surfaces", S::surfaces},
        {S::patterns, "patterns", "Patterns", S::patterns},
        {S::principles, "principles", "Principles", S::principles},
        {S::coverage, "coverage", "Coverage", S::home},
        {S::search, "search", "Search", std::nullopt},
        {S::conversations, "conversations", "Conversations", std::nullopt},
        {S::git, "git", "Git", std::nullopt},
        {S::processes, "processes", "Services", std::nullopt},
    };
    ASSERT_EQ(allWorkspaceSections().size(), std::size(cases));
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const Case &expected = cases[index];
        SCOPED_TRACE(std::string(expected.raw));
        EXPECT_EQ(allWorkspaceSections()[index], expected.section);
        EXPECT_EQ(rawValue(expected.section), expected.raw);
        EXPECT_EQ(title(expected.section), expected.title);
        EXPECT_EQ(mode(expected.section), expected.mode);
        EXPECT_FALSE(symbol(expected.section).empty());
        // Every section survives being stored and read back.
        EXPECT_EQ(decodeWorkspaceSection(rawValue(expected.section)), expected.section);
    }

    std::vector<std::size_t> sizes;
    std::vector<S> joined;
    for (const auto group : WorkspaceSections::groups()) {
        sizes.push_back(group.size());
        joined.insert(joined.end(), group.begin(), group.end());
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 4, 2, 2}));
    const auto modes = WorkspaceSections::modes();
    EXPECT_EQ(joined, std::vector<S>(modes.begin(), modes.end()));
    EXPECT_EQ(modes.front(), S::home);
}

TEST(WorkspaceSectionTest, ReadsEarlierNamesOnlyWhenDecoding)
{
    const std::pair<std::string_view, S> earlier[] = {
        {"tasks", S::stories}, {"orchestration", S::home}, {"projectSettings", S::home}};
    for (const auto &[name, section] : earlier) {
        EXPECT_EQ(decodeWorkspaceSection(name), section) << name;
        EXPECT_EQ(workspaceSectionFromRawValue(name), std::nullopt) << name;
    }
}

TEST(WorkspaceSectionTest, RefusesNamesThatAreNotExactlyASection)
{
    for (const std::string_view name : {"Home", " home", "services", ""}) {
        try {
            decodeWorkspaceSection(name, "section");
            ADD_FAILURE() << name << " was read";
        } catch (const DecodingError &error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
            EXPECT_EQ(error.codingPath(), "section");
            EXPECT_EQ(error.description(), "'" + std::string(name) + "' is not a workspace page.");
        }
    }
}

} // namespace
} // namespace quorl
