#include "app/add_on.h"

#include "app/recent_projects.h"

#include <algorithm>

namespace quorl {
namespace fs = std::filesystem;

const AddOn &AddOn::keyhold()
{
    return all()[0];
}

const AddOn &AddOn::dictel()
{
    return all()[1];
}

const std::array<AddOn, 2> &AddOn::all()
{
    static const std::array<AddOn, 2> addOns{{
        {ID::keyhold, "Keyhold", "Serves dev-service credentials to agents, scoped to the folders you authorise.",
         "app.quorl.Keyhold", "https://quorl.app/keyhold"},
        {ID::dictel, "Dictel", "Local, coding-aware dictation; the composer's Dictate button records with it.",
         "app.quorl.Dictel", "https://quorl.app/dictel"},
    }};
    return addOns;
}

std::string_view rawValue(AddOn::ID id)
{
    return id == AddOn::ID::keyhold ? "keyhold" : "dictel";
}

std::string AddOnState::label() const
{
    if (!appURL)
        return "Not installed";
    return version ? "Installed " + *version : "Installed";
}

std::optional<fs::path> AddOns::locate(const ApplicationCatalog &catalog, const std::string &bundleID,
                                       const std::optional<fs::path> &applications)
{
    return catalog.locate(bundleID, applications);
}

AddOnState AddOns::state(const ApplicationCatalog &catalog, const AddOn &addOn,
                         const std::optional<fs::path> &applications)
{
    const auto location = locate(catalog, addOn.bundleID, applications);
    if (!location)
        return AddOnState::absent();
    AddOnState state;
    state.appURL = location;
    if (const auto described = catalog.describe(*location)) {
        state.version = described->version;
        state.schemes = described->schemes;
        if (!described->executable.empty())
            state.executable = described->executable;
    }
    return state;
}

AddOnStates AddOns::detect(const ApplicationCatalog &catalog, const std::optional<fs::path> &applications)
{
    AddOnStates states;
    for (const AddOn &addOn : AddOn::all())
        states[addOn.id] = state(catalog, addOn, applications);
    return states;
}

std::vector<std::string> Keyhold::folders(const std::string &bytes)
{
    std::vector<std::string> paths;
    const JSONValue document = JSONValue::decode(bytes);
    for (const JSONValue &entry : document.array())
        if (auto path = entry["path"].string())
            paths.push_back(std::move(*path));
    return paths;
}

bool Keyhold::authorised(const std::string &project, const std::vector<std::string> &folders)
{
    const std::string projectPath = standardizedPath(project);
    return std::any_of(folders.begin(), folders.end(), [&](const std::string &folder) {
        std::string prefix = standardizedPath(folder);
        if (prefix == projectPath)
            return true;
        if (prefix.empty() || prefix.back() != '/')
            prefix += '/';
        return projectPath.starts_with(prefix);
    });
}

JSONValue Keyhold::mcpServer(const AddOnState &state)
{
    const std::string command = state.executable ? state.executable->string() : state.appURL.value_or("").string();
    return JSONValue::makeObject({{"type", "stdio"}, {"command", command}, {"args", JSONValue::makeArray({"--mcp"})}});
}

bool DictelDictation::advertisesRecordScheme(const AddOnState &state)
{
    return state.appURL && std::find(state.schemes.begin(), state.schemes.end(), "dictel") != state.schemes.end();
}

InstalledApplication installedApplication(const AddOnState &state)
{
    return {state.appURL.value_or(fs::path()), state.executable.value_or(fs::path()), state.version, state.schemes};
}

} // namespace quorl
