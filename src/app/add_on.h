#pragma once

#include "core/json/json_value.h"
#include "platform/browsers/application_catalog.h"

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// A companion application the program finds and talks to but does not
// contain.
struct AddOn {
    enum class ID { keyhold, dictel };

    ID id;
    std::string name;
    std::string purpose;
    // The application id: the desktop entry's name on Linux.
    std::string bundleID;
    std::string downloadURL;

    static const AddOn &keyhold();
    static const AddOn &dictel();
    static const std::array<AddOn, 2> &all();
};

std::string_view rawValue(AddOn::ID id);

// What was found of an add-on.
struct AddOnState {
    std::optional<std::filesystem::path> appURL;
    std::optional<std::string> version;
    std::vector<std::string> schemes;
    // The program the application runs; Linux finds it in the desktop entry
    // or takes the configured executable itself.
    std::optional<std::filesystem::path> executable;

    bool operator==(const AddOnState &) const = default;

    bool installed() const { return appURL.has_value(); }
    std::string label() const;
    static AddOnState absent() { return {}; }
};

using AddOnStates = std::map<AddOn::ID, AddOnState>;

struct AddOns {
    static std::optional<std::filesystem::path> locate(const ApplicationCatalog &catalog, const std::string &bundleID,
                                                       const std::optional<std::filesystem::path> &applications);
    static AddOnState state(const ApplicationCatalog &catalog, const AddOn &addOn,
                            const std::optional<std::filesystem::path> &applications);
    static AddOnStates detect(const ApplicationCatalog &catalog,
                              const std::optional<std::filesystem::path> &applications);
};

// The credential add-on: its authorised folders and its MCP server.
struct Keyhold {
    // Throws when the bytes are not JSON.
    static std::vector<std::string> folders(const std::string &bytes);
    static bool authorised(const std::string &project, const std::vector<std::string> &folders);
    static JSONValue mcpServer(const AddOnState &state);
};

// Recording dictation through the dictation add-on.
struct DictelDictation {
    static constexpr const char *recordURL = "dictel://record";
    static bool advertisesRecordScheme(const AddOnState &state);
};

// The installed application of an add-on state, as the catalog opens it.
InstalledApplication installedApplication(const AddOnState &state);

} // namespace quorl
