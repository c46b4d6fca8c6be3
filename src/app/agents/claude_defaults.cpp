#include "app/agents/claude_defaults.h"

#include "core/files/state_file.h"

#include <nlohmann/json.hpp>

namespace quorl {

std::filesystem::path ClaudeDefaults::folder(const std::map<std::string, std::string> &environment,
                                             const std::filesystem::path &home)
{
    const auto configured = environment.find("CLAUDE_CONFIG_DIR");
    if (configured != environment.end())
        return std::filesystem::path(configured->second);
    return home / ".claude";
}

std::filesystem::path ClaudeDefaults::file(const std::map<std::string, std::string> &environment,
                                           const std::filesystem::path &home)
{
    return folder(environment, home) / "settings.json";
}

ClaudeDefaults ClaudeDefaults::read(const std::filesystem::path &file)
{
    ClaudeDefaults defaults;
    nlohmann::ordered_json document;
    try {
        const auto text = readStateFile(file);
        if (!text)
            return defaults;
        document = nlohmann::ordered_json::parse(*text);
    } catch (const std::exception &) {
        return defaults;
    }
    if (!document.is_object())
        return defaults;
    if (const auto model = document.find("model"); model != document.end() && model->is_string())
        defaults.model = model->get<std::string>();
    const auto settings = document.find("modelSettings");
    if (settings == document.end() || !settings->is_object())
        return defaults;
    for (const auto &[key, value] : settings->items()) {
        if (!value.is_object())
            continue;
        const auto level = value.find("effortLevel");
        if (level != value.end() && level->is_string())
            defaults.effortByModel.emplace_back(key, level->get<std::string>());
    }
    return defaults;
}

const std::string *ClaudeDefaults::effortOf(const std::string &key) const
{
    for (const auto &[candidate, effort] : effortByModel)
        if (candidate == key)
            return &effort;
    return nullptr;
}

std::optional<std::string> ClaudeDefaults::effort(const std::optional<std::string> &model,
                                                  const std::map<std::string, std::string> &resolved) const
{
    if (!model || model->empty())
        return std::nullopt;
    if (const std::string *exact = effortOf(*model))
        return *exact;
    if (const auto full = resolved.find(*model); full != resolved.end())
        if (const std::string *effort = effortOf(full->second))
            return *effort;
    for (const auto &[key, effort] : effortByModel)
        if (key.find(*model) != std::string::npos)
            return effort;
    return std::nullopt;
}

} // namespace quorl
