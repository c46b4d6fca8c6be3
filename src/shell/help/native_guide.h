#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// The application's built-in manual: one markdown file cut into topics at
// its level-two headings, each diagram block replaced by the picture drawn
// for it beside the file.
namespace NativeGuide {

struct Topic {
    // The title's slug; "missing" for the fallback topic.
    std::string id;
    std::string title;
    // "# " and the title, two line feeds, then the topic's body.
    std::string text;

    bool operator==(const Topic &) const = default;
};

inline constexpr const char *fileName = "HowQuorlWorks.md";
inline constexpr const char *introductionTitle = "How Quorl works";

// The topics of a guide's text, in file order; topics without a body are
// left out.
std::vector<Topic> parse(const std::string &text);
// The one topic shown when the guide cannot be found or read.
std::vector<Topic> fallback();
// The guide in the resource folder: "Help/HowQuorlWorks.md", else the file
// at the folder's top; none when neither is there.
std::optional<std::filesystem::path> file(const std::filesystem::path &resourceFolder);
// The topics of the guide in the folder, or the fallback when there is no
// readable UTF-8 guide.
std::vector<Topic> load(const std::filesystem::path &resourceFolder);
// The topics of the application's guide, read once per process from the
// folder given on the first call.
const std::vector<Topic> &topics(const std::filesystem::path &resourceFolder);

} // namespace NativeGuide

} // namespace quorl
