#pragma once

#include <filesystem>
#include <optional>

namespace quorl {

// The folders that may hold the program's own files: the Claude bridge and
// the matcher scripts with their packages, the role skills and the help.
// An installed program finds them beside its binary; a development build
// run in its build tree finds them in the source checkout it was built
// from, which a package build does not know.
struct ResourceFolders {
    // The installed layout's folder for a binary in `binaryFolder` of what
    // is the same on every machine (the matcher script, the role skills,
    // the help): "share/quorl" beside the binary's "bin", as the install
    // rules lay it.
    static std::filesystem::path installed(const std::filesystem::path &binaryFolder);
    // The installed folder of the machine's own programs: the Claude bridge,
    // whose packages bring native programs, and the packaged Node.js in
    // "bin/node"; "lib/quorl" beside the binary's "bin".
    static std::filesystem::path installedPrograms(const std::filesystem::path &binaryFolder);
    // The source checkout's resources, fixed when a development build was
    // made; none in a package or install build.
    static std::optional<std::filesystem::path> checkout();
};

} // namespace quorl
