#include "shell/help/native_guide.h"
#include "support/test_paths.h"

#include <QTemporaryDir>

#include <fstream>
#include <regex>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using GuideTopic = NativeGuide::Topic;

struct GuideCase {
    const char *name;
    std::string text;
    std::vector<GuideTopic> topics;
};

TEST(NativeGuide, CutsTheGuideIntoTopicsAtItsSecondLevelHeadings)
{
    const std::vector<GuideCase> cases{
        {"introduction, empty heading and symbols",
         "# Quorl\nWelcome aboard.\n## Basics\nOne line.\n## Empty\n\n## Gates & tests\nGreen first.\n",
         {{"how-quorl-works", "How Quorl works", "# How Quorl works\n\nWelcome aboard."},
          {"basics", "Basics", "# Basics\n\nOne line."},
          {"gates---tests", "Gates & tests", "# Gates & tests\n\nGreen first."}}},
        {"no heading, some text", "# Quorl\nJust text.", {{"how-quorl-works", "How Quorl works", "# How Quorl works\n\nJust text."}}},
        {"no heading, title only", "# Quorl\n\n", {}},
        {"title lines go anywhere, a hash and a word stays",
         "## Code\n```\n# dropped\n#kept\n## Inside\nrest\n```\n",
         {{"code", "Code", "# Code\n\n```\n#kept"}, {"inside", "Inside", "# Inside\n\nrest\n```"}}},
        {"trailing space and carriage returns",
         "## Spaced \nbody\r\n## Basics\r\nbody\r\n",
         {{"spaced-", "Spaced ", "# Spaced \n\nbody"}, {"basics-", "Basics\r", "# Basics\r\n\nbody"}}},
        {"letters beyond ASCII stay, lower-cased", "## Über Größe 2\nx", {{"über-größe-2", "Über Größe 2", "# Über Größe 2\n\nx"}}},
        {"two headings, one slug", "## Run\na\n## run\nb",
         {{"run", "Run", "# Run\n\na"}, {"run", "run", "# run\n\nb"}}},
    };
    for (const GuideCase &entry : cases)
        EXPECT_EQ(NativeGuide::parse(entry.text), entry.topics) << entry.name;
}

struct DiagramCase {
    const char *name;
    std::string body;
    std::string shown;
};

TEST(NativeGuide, ReplacesEachMermaidBlockByItsPicture)
{
    const std::vector<DiagramCase> cases{
        {"named", "<!-- diagram: flow -->\n```mermaid\ngraph TD\n```\nafter", "![flow](HelpDiagram-flow.png)\nafter"},
        {"unnamed", "```mermaid\ngraph TD\n```", "![Diagram](HelpDiagram-unnamed.png)"},
        {"the later marker wins", "<!-- diagram: one -->\n<!-- diagram: two -->\n```mermaid\nx\n```",
         "![two](HelpDiagram-two.png)"},
        {"another block in between stays", "<!-- diagram: flow -->\n```sh\nls\n```\n```mermaid\nx\n```",
         "```sh\nls\n```\n![flow](HelpDiagram-flow.png)"},
        {"a name with spaces is kept", "<!-- diagram:  big picture\t -->\n```mermaid\nx\n```",
         "![big picture](HelpDiagram-big picture.png)"},
        {"an open block ends the topic", "before\n<!-- diagram: open -->\n```mermaidx\nnever\nclosed",
         "before\n![open](HelpDiagram-open.png)"},
        {"a marker and an open block alone", "<!-- diagram: only -->\n```mermaid\nx", "![only](HelpDiagram-only.png)"},
    };
    for (const DiagramCase &entry : cases) {
        const std::vector<GuideTopic> topics = NativeGuide::parse("## Topic\n" + entry.body + "\n## Next\nn");
        ASSERT_EQ(topics.size(), 2u) << entry.name;
        EXPECT_EQ(topics[0].text, "# Topic\n\n" + entry.shown) << entry.name;
        EXPECT_EQ(topics[1].text, "# Next\n\nn") << entry.name << ": a marker never carries over";
    }
    const std::vector<GuideTopic> markerOnly = NativeGuide::parse("## A\n<!-- diagram: late -->\n## B\n```mermaid\nx\n```");
    ASSERT_EQ(markerOnly.size(), 1u) << "a lone marker is no body";
    EXPECT_EQ(markerOnly[0].text, "# B\n\n![Diagram](HelpDiagram-unnamed.png)");
}

TEST(NativeGuide, FindsTheGuideInItsFolderOrFallsBack)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const fs::path resources = folder.path().toStdString();
    const auto write = [](const fs::path &path, const std::string &bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    };
    EXPECT_EQ(NativeGuide::load(resources), NativeGuide::fallback()) << "nothing there";
    ASSERT_EQ(NativeGuide::fallback().size(), 1u);
    EXPECT_EQ(NativeGuide::fallback()[0].id, "missing");
    EXPECT_EQ(NativeGuide::fallback()[0].text,
              "# Help is missing\n\n`Resources/Help/HowQuorlWorks.md` was not found in the app bundle. This is a "
              "packaging bug.");

    write(resources / "HowQuorlWorks.md", "## Top\ntop level");
    EXPECT_EQ(NativeGuide::load(resources)[0].id, "top") << "a copy at the top is accepted";
    write(resources / "Help" / "HowQuorlWorks.md", "## Help\nin its folder");
    EXPECT_EQ(NativeGuide::load(resources)[0].id, "help") << "the folder's copy comes first";
    write(resources / "Help" / "HowQuorlWorks.md", "## Bad\n\xff\xfe not UTF-8");
    EXPECT_EQ(NativeGuide::load(resources), NativeGuide::fallback());
    write(resources / "Help" / "HowQuorlWorks.md", "# Only a title\n");
    EXPECT_TRUE(NativeGuide::load(resources).empty());
}

TEST(NativeGuide, TheShippedGuideHasTopicsAndEveryPictureItNames)
{
    const fs::path resources = testing::testSourcePath("../resources");
    ASSERT_TRUE(NativeGuide::file(resources).has_value());
    const std::vector<GuideTopic> topics = NativeGuide::load(resources);
    ASSERT_GE(topics.size(), 3u);
    EXPECT_EQ(topics.front().id, "how-quorl-works");
    std::size_t pictures = 0;
    const std::regex picture(R"(!\[[^\]]*\]\((HelpDiagram-[^)]*\.png)\))");
    for (const GuideTopic &topic : topics) {
        EXPECT_NE(topic.id, "missing");
        EXPECT_EQ(topic.text.find("```mermaid"), std::string::npos) << topic.title;
        for (auto match = std::sregex_iterator(topic.text.begin(), topic.text.end(), picture);
             match != std::sregex_iterator(); ++match, ++pictures)
            EXPECT_TRUE(fs::is_regular_file(resources / (*match)[1].str())) << (*match)[1].str();
        EXPECT_EQ(topic.text.find("HelpDiagram-unnamed"), std::string::npos) << "every diagram is named";
    }
    EXPECT_GE(pictures, 2u);
}

} // namespace
} // namespace quorl
