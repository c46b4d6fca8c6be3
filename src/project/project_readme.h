#pragma once

#include <QCoro/QCoroTask>

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

// The project's README as agents and the setup checks meet it: whether it
// says what the project is, and the excerpt that opens planners' and
// coordinators' conversations. A cloned repository brings its README along,
// so the file is outside input: it is read only inside the project, only as
// a regular file of bounded size, and never on the main thread.
struct ProjectReadme {
    // Far above any README a person writes; more is not handed to agents.
    static constexpr std::size_t sizeLimit = 2 * 1024 * 1024;
    // User-perceived characters of the excerpt.
    static constexpr std::size_t quoteLimit = 12'000;
    static constexpr std::string_view continues = "\n\n(The README continues; read README.md for the rest.)";
    static constexpr std::string_view outsideProject = "This path is outside the selected project.";
    // Looked for in this order in the project folder.
    static constexpr std::array<std::string_view, 3> names{"README.md", "readme.md", "Readme.md"};

    // The README's text, none when the project has none. Throws QuorlError:
    // `outsideProject` for a README that leads outside the project once
    // links are resolved, a sentence naming the file for anything but a
    // regular file of at most `sizeLimit` bytes, for text that is not UTF-8
    // and for a failed read.
    static QCoro::Task<std::optional<std::string>> read(std::filesystem::path project);
    // The README's first `sizeLimit` bytes, less a character they cut in
    // two: all that the excerpt and the check for prose look at, so a README
    // longer than that still opens conversations and passes the checks.
    // Throws as `read` does, except for the size.
    static QCoro::Task<std::optional<std::string>> readBeginning(std::filesystem::path project);
    // The same on the caller's thread, for work that must not yield between
    // reading the README and writing what it holds.
    static std::optional<std::string> readBeginningNow(const std::filesystem::path &project);
    // Whether the text says anything beyond headings, badges, images, HTML,
    // comments, fenced code, bare links and rules.
    static bool hasProse(std::string_view text);
    // The excerpt agents are given: none without prose; else the trimmed
    // text, cut at a line end before `quoteLimit` characters and followed by
    // `continues` when it is longer.
    static std::optional<std::string> quote(const std::optional<std::string> &readme);
};

} // namespace quorl
