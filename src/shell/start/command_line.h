#pragma once

#include "shell/start/single_instance.h"

#include <QString>

#include <filesystem>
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
    static CommandLine read(const std::vector<std::string> &arguments, const std::filesystem::path &workingFolder);
    static QString helpText();
};

} // namespace quorl
