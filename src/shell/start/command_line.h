#pragma once

#include "shell/start/single_instance.h"

#include <QString>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// What quorl was started with. It is read before the application object
// is made, so that the answers that need no window (the help and the
// version) come with no display there, and again once Qt has taken its own
// options out of the arguments.
struct CommandLine {
    // The text to print before exiting at once with status 0, for --help
    // or --version whatever stands beside them.
    std::optional<QString> answer;
    // Why the arguments cannot be followed, in a sentence to print before
    // exiting with status 2.
    std::optional<QString> error;
    // The project and the links to open, a relative folder made absolute
    // against `workingFolder`.
    InstanceRequest request;

    // `arguments` are the bytes the program was given, its own path first.
    // A folder, or a file:// link to one, opens that folder's project as
    // --project does: the desktop's Open With gives it so.
    static CommandLine read(const std::vector<std::string> &arguments, const std::filesystem::path &workingFolder);
    static QString helpText();
    // The start's arguments as the application model reads them: the
    // program, then "--project <folder>" for the project read, however the
    // folder was given (alone, as a file:// link, as --project=<folder>).
    std::vector<std::string> modelArguments(const std::string &program) const;
    // The line to print before exiting with status 1 when no window can
    // open: neither DISPLAY nor WAYLAND_DISPLAY is set and no Qt platform
    // is chosen (QT_QPA_PLATFORM, -platform) nor an X display named
    // (-display), where Qt would abort.
    static std::optional<QString> missingSession(const std::map<std::string, std::string> &environment,
                                                 const std::vector<std::string> &arguments);
};

} // namespace quorl
