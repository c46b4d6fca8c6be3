#include "shell/settings/settings_section.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(SettingsSectionTest, EachSectionHasItsRawValueTitleSymbolAndSubtitle)
{
    struct Case {
        SettingsSection section;
        const char *raw;
        const char *title;
        const char *symbol;
        const char *subtitle;
    };
    const std::vector<Case> cases{
        {SettingsSection::general, "general", "General", "gearshape", "How Quorl looks."},
        {SettingsSection::accounts, "accounts", "Accounts", "person.crop.circle",
         "The sign-ins Quorl uses for Claude and for the pattern registry."},
        {SettingsSection::agents, "agents", "Agents", "cpu", "What the conversations Quorl opens start with, per role."},
        {SettingsSection::context, "context", "Context", "text.word.spacing",
         "When Quorl compacts a conversation's context."},
        {SettingsSection::addOns, "addOns", "Add-ons", "puzzlepiece.extension",
         "The owner's companion apps Quorl uses when they are installed."},
        {SettingsSection::storage, "storage", "Storage", "externaldrive",
         "Where Quorl keeps its own state on this computer."},
        {SettingsSection::debug, "debug", "Debug", "ladybug", "Switches for testing Quorl itself."},
        {SettingsSection::about, "about", "About", "info.circle", "This build, and what to send with a support request."},
    };
    ASSERT_EQ(SettingsSections::all().size(), cases.size());
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const Case &c = cases[index];
        EXPECT_EQ(SettingsSections::all()[index], c.section) << c.raw;
        EXPECT_EQ(SettingsSections::rawValue(c.section), c.raw);
        EXPECT_EQ(SettingsSections::fromRawValue(c.raw), c.section);
        EXPECT_EQ(SettingsSections::title(c.section), c.title);
        EXPECT_EQ(SettingsSections::symbol(c.section), c.symbol);
        EXPECT_EQ(SettingsSections::subtitle(c.section), c.subtitle);
    }
    for (const char *unknown : {"", "General", "add-ons", "updates"})
        EXPECT_EQ(SettingsSections::fromRawValue(unknown), std::nullopt) << unknown;
}

TEST(SettingsSectionTest, DebugIsListedBetweenStorageAndAboutOnlyWithATestRegistry)
{
    using S = SettingsSection;
    EXPECT_EQ(SettingsSections::visible(false),
              (std::vector<S>{S::general, S::accounts, S::agents, S::context, S::addOns, S::storage, S::about}));
    EXPECT_EQ(SettingsSections::visible(true), (std::vector<S>{S::general, S::accounts, S::agents, S::context, S::addOns,
                                                               S::storage, S::debug, S::about}));
}

} // namespace
} // namespace quorl
