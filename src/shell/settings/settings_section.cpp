#include "shell/settings/settings_section.h"

#include <algorithm>
#include <cctype>

namespace quorl::SettingsSections {

namespace {

struct SettingsSectionWords {
    SettingsSection section;
    const char *raw;
    const char *symbol;
    const char *subtitle;
};

const std::vector<SettingsSectionWords> &settingsSectionWords()
{
    static const std::vector<SettingsSectionWords> words{
        {SettingsSection::general, "general", "gearshape", "How Quorl looks."},
        {SettingsSection::accounts, "accounts", "person.crop.circle",
         "The sign-ins Quorl uses for Claude and for the pattern registry."},
        {SettingsSection::agents, "agents", "cpu", "What the conversations Quorl opens start with, per role."},
        {SettingsSection::context, "context", "text.word.spacing", "When Quorl compacts a conversation's context."},
        {SettingsSection::addOns, "addOns", "puzzlepiece.extension",
         "The owner's companion apps Quorl uses when they are installed."},
        {SettingsSection::storage, "storage", "externaldrive", "Where Quorl keeps its own state on this computer."},
        {SettingsSection::debug, "debug", "ladybug", "Switches for testing Quorl itself."},
        {SettingsSection::about, "about", "info.circle", "This build, and what to send with a support request."},
    };
    return words;
}

const SettingsSectionWords &settingsSectionWordsOf(SettingsSection section)
{
    const auto &words = settingsSectionWords();
    return *std::find_if(words.begin(), words.end(),
                         [section](const SettingsSectionWords &each) { return each.section == section; });
}

} // namespace

const std::vector<SettingsSection> &all()
{
    static const std::vector<SettingsSection> sections = [] {
        std::vector<SettingsSection> result;
        for (const SettingsSectionWords &each : settingsSectionWords())
            result.push_back(each.section);
        return result;
    }();
    return sections;
}

std::vector<SettingsSection> visible(bool registryHasTestAPI)
{
    std::vector<SettingsSection> result;
    for (SettingsSection section : all())
        if (section != SettingsSection::debug || registryHasTestAPI)
            result.push_back(section);
    return result;
}

std::string rawValue(SettingsSection section)
{
    return settingsSectionWordsOf(section).raw;
}

std::optional<SettingsSection> fromRawValue(const std::string &raw)
{
    for (const SettingsSectionWords &each : settingsSectionWords())
        if (raw == each.raw)
            return each.section;
    return std::nullopt;
}

std::string title(SettingsSection section)
{
    if (section == SettingsSection::addOns)
        return "Add-ons";
    std::string result = rawValue(section);
    result[0] = char(std::toupper(static_cast<unsigned char>(result[0])));
    return result;
}

std::string symbol(SettingsSection section)
{
    return settingsSectionWordsOf(section).symbol;
}

std::string subtitle(SettingsSection section)
{
    return settingsSectionWordsOf(section).subtitle;
}

} // namespace quorl::SettingsSections
