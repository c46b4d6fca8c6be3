#include "shell/settings/agent_defaults_choices.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace AgentDefaultsChoices;

AgentChoiceSources listedModels()
{
    AgentChoiceSources sources;
    sources.models = {{"default", "Default (recommended)"}, {"opus", "Opus"}, {"claude-haiku-4-5", "Haiku"}};
    sources.efforts = {{"opus", {"low", "medium", "high", "max"}}, {"claude-haiku-4-5", {"low", "high", "xhigh"}}};
    sources.resolved = {{"opus", "claude-opus-4-1"}, {"default", "claude-sonnet-4-5"}};
    return sources;
}

TEST(AgentDefaultsChoicesTest, TheDefaultModelIsNamedByIdByAliasOrByItself)
{
    struct Case {
        const char *name;
        std::optional<std::string> cli;
        const char *label;
    };
    for (const Case &c : std::vector<Case>{{"no CLI model", std::nullopt, "Default"},
                                           {"a listed id", std::string("claude-haiku-4-5"), "Default (Haiku)"},
                                           {"an id an alias resolves to", std::string("claude-opus-4-1"), "Default (Opus)"},
                                           {"an unlisted id", std::string("claude-3-7"), "Default (claude-3-7)"}}) {
        AgentChoiceSources sources = listedModels();
        sources.cli.model = c.cli;
        EXPECT_EQ(defaultModelLabel(sources), c.label) << c.name;
    }
}

TEST(AgentDefaultsChoicesTest, EffortsAreTheModelsOwnOrTheUnionWithoutRepeats)
{
    const AgentChoiceSources sources = listedModels();
    EXPECT_EQ(efforts(sources, "opus"), (std::vector<std::string>{"low", "medium", "high", "max"}));
    EXPECT_EQ(efforts(sources, ""), (std::vector<std::string>{"low", "medium", "high", "max", "xhigh"}));
    EXPECT_EQ(efforts(sources, "claude-2"), (std::vector<std::string>{"low", "medium", "high", "max", "xhigh"}));
    EXPECT_EQ(effortEntries(sources, "claude-haiku-4-5", "high"),
              (std::vector<AgentChoice>{{"Default", ""}, {"Low", "low"}, {"High", "high"}, {"Xhigh", "xhigh"}}));
    EXPECT_EQ(capitalised("extra HIGH"), "Extra High");
}

TEST(AgentDefaultsChoicesTest, AStaleStoredModelOrEffortIsShownLast)
{
    const AgentChoiceSources sources = listedModels();
    const std::vector<AgentChoice> models = modelEntries(sources, "claude-2");
    ASSERT_EQ(models.size(), 5u);
    EXPECT_EQ(models.front(), (AgentChoice{"Default", ""}));
    EXPECT_EQ(models.back(), (AgentChoice{"claude-2", "claude-2"}));
    EXPECT_EQ(modelEntries(sources, "opus").size(), 4u);
    EXPECT_EQ(effortEntries(sources, "opus", "ULTRA").back(), (AgentChoice{"Ultra", "ULTRA"}));
    EXPECT_EQ(effortEntries(sources, "opus", "").size(), 5u);
}

TEST(AgentDefaultsChoicesTest, TheDefaultEffortFollowsTheRowsModelElseTheCLIs)
{
    AgentChoiceSources sources = listedModels();
    sources.cli.model = "opus";
    sources.cli.effortByModel = {{"opus", "high"}, {"claude-haiku-4-5", "low"}};
    EXPECT_EQ(defaultEffortLabel(sources, ""), "Default (high)");
    EXPECT_EQ(defaultEffortLabel(sources, "claude-haiku-4-5"), "Default (low)");
    EXPECT_EQ(defaultEffortLabel(sources, "default"), "Default");
    sources.cli = {};
    EXPECT_EQ(defaultEffortLabel(sources, ""), "Default");
}

TEST(AgentDefaultsChoicesTest, TheNoteSaysTheListIsReadOrWhyItCouldNotBe)
{
    AgentChoiceSources sources;
    EXPECT_EQ(modelListNote(sources), std::optional<std::string>("Reading the model list from Claude\u2026"));
    sources.modelsIssue = "Claude is not signed in.";
    EXPECT_EQ(modelListNote(sources),
              std::optional<std::string>("The model list could not be read: Claude is not signed in."));
    EXPECT_EQ(modelListNote(listedModels()), std::nullopt);
    std::vector<std::string> titles;
    for (ConversationRole role : roles())
        titles.emplace_back(title(role));
    EXPECT_EQ(titles, (std::vector<std::string>{"Project manager", "Planner", "Coordinator", "Developer",
                                                "Pattern checker", "Retro"}));
    EXPECT_EQ(permissions(true).front(), (AgentChoice{"Full access", "bypassPermissions"}));
    EXPECT_EQ(permissions(false).size(), 3u);
    for (const AgentChoice &choice : permissions(false))
        EXPECT_NE(choice.value, "bypassPermissions") << choice.title;
}

} // namespace
} // namespace quorl
