#include "shell/settings/agent_defaults_choices.h"

#include <algorithm>
#include <cctype>

namespace quorl::AgentDefaultsChoices {

const std::vector<ConversationRole> &roles()
{
    static const std::vector<ConversationRole> listed{ConversationRole::projectManager, ConversationRole::planner,
                                                      ConversationRole::coordinator,    ConversationRole::developer,
                                                      ConversationRole::patternChecker, ConversationRole::retro};
    return listed;
}

const std::vector<AgentChoice> &permissions(bool fullAccess)
{
    static const std::vector<AgentChoice> modes{{"Full access", "bypassPermissions"},
                                                {"Ask permission", "default"},
                                                {"Auto-edit", "acceptEdits"},
                                                {"Plan", "plan"}};
    static const std::vector<AgentChoice> withoutFullAccess(modes.begin() + 1, modes.end());
    return fullAccess ? modes : withoutFullAccess;
}

std::optional<std::string> modelListNote(const AgentChoiceSources &sources)
{
    if (sources.modelsIssue)
        return "The model list could not be read: " + *sources.modelsIssue;
    if (sources.models.empty())
        return "Reading the model list from Claude\u2026";
    return std::nullopt;
}

std::string defaultModelLabel(const AgentChoiceSources &sources)
{
    if (!sources.cli.model)
        return "Default";
    const std::string &cli = *sources.cli.model;
    std::string name = cli;
    for (const ModelChoice &model : sources.models) {
        const auto resolved = sources.resolved.find(model.id);
        if (model.id == cli || (resolved != sources.resolved.end() && resolved->second == cli)) {
            name = model.title;
            break;
        }
    }
    return "Default (" + name + ")";
}

std::string defaultEffortLabel(const AgentChoiceSources &sources, const std::string &storedModel)
{
    const std::optional<std::string> model = storedModel.empty() ? sources.cli.model : std::optional(storedModel);
    if (const std::optional<std::string> effort = sources.cli.effort(model, sources.resolved))
        return "Default (" + *effort + ")";
    return "Default";
}

std::vector<std::string> efforts(const AgentChoiceSources &sources, const std::string &storedModel)
{
    if (!storedModel.empty())
        if (const auto own = sources.efforts.find(storedModel); own != sources.efforts.end())
            return own->second;
    std::vector<std::string> all;
    for (const ModelChoice &model : sources.models) {
        const auto listed = sources.efforts.find(model.id);
        if (listed == sources.efforts.end())
            continue;
        for (const std::string &word : listed->second)
            if (std::find(all.begin(), all.end(), word) == all.end())
                all.push_back(word);
    }
    return all;
}

std::string capitalised(const std::string &word)
{
    std::string result = word;
    bool start = true;
    for (char &c : result) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isspace(byte)) {
            start = true;
            continue;
        }
        c = char(start ? std::toupper(byte) : std::tolower(byte));
        start = false;
    }
    return result;
}

std::vector<AgentChoice> modelEntries(const AgentChoiceSources &sources, const std::string &storedModel)
{
    std::vector<AgentChoice> entries{{defaultModelLabel(sources), ""}};
    bool listed = storedModel.empty();
    for (const ModelChoice &model : sources.models) {
        entries.push_back({model.title, model.id});
        listed = listed || model.id == storedModel;
    }
    if (!listed)
        entries.push_back({storedModel, storedModel});
    return entries;
}

std::vector<AgentChoice> effortEntries(const AgentChoiceSources &sources, const std::string &storedModel,
                                       const std::string &storedEffort)
{
    std::vector<AgentChoice> entries{{defaultEffortLabel(sources, storedModel), ""}};
    const std::vector<std::string> offered = efforts(sources, storedModel);
    for (const std::string &word : offered)
        entries.push_back({capitalised(word), word});
    if (!storedEffort.empty() && std::find(offered.begin(), offered.end(), storedEffort) == offered.end())
        entries.push_back({capitalised(storedEffort), storedEffort});
    return entries;
}

} // namespace quorl::AgentDefaultsChoices
