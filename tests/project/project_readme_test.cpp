#include "core/files/project_file.h"
#include "core/quorl_error.h"
#include "project/project_readme.h"
#include "support/pool_hold.h"
#include "support/run_task.h"

#include <QTemporaryDir>
#include <QTimer>

#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::runTask;

void write(const fs::path &file, const std::string &bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

class ReadmeFolder : public ::testing::Test {
protected:
    QTemporaryDir directory;
    fs::path base = fs::path(directory.path().toStdString());
    fs::path project = base / "project";
    fs::path outside = base / "outside";

    void SetUp() override
    {
        fs::create_directories(project);
        fs::create_directories(outside);
    }

    std::string failureOfRead()
    {
        try {
            runTask(ProjectReadme::read(project));
        } catch (const QuorlError &error) {
            return error.message();
        }
        return {};
    }
};

TEST_F(ReadmeFolder, FindsTheFirstOfTheThreeNames)
{
    EXPECT_EQ(runTask(ProjectReadme::read(project)), std::nullopt);
    write(project / "Readme.md", "third");
    EXPECT_EQ(runTask(ProjectReadme::read(project)), "third");
    write(project / "readme.md", "second");
    EXPECT_EQ(runTask(ProjectReadme::read(project)), "second");
    write(project / "README.md", "first");
    EXPECT_EQ(runTask(ProjectReadme::read(project)), "first");
}

TEST_F(ReadmeFolder, FollowsLinksThatStayInsideTheProject)
{
    fs::create_directories(project / "docs");
    write(project / "docs" / "about.md", "# About\n\nA tool.");
    fs::create_symlink("docs/about.md", project / "README.md");
    EXPECT_EQ(runTask(ProjectReadme::read(project)), "# About\n\nA tool.");
}

TEST_F(ReadmeFolder, RefusesTextThatIsNotUTF8)
{
    write(project / "README.md", "caf\xe9");
    EXPECT_EQ(failureOfRead(), (project / "README.md").string() + " is not UTF-8 text, so it was not read.");
}

struct HostileReadme {
    const char *name;
    std::function<void(const fs::path &project, const fs::path &outside)> place;
    std::function<std::string(const fs::path &readme)> sentence;
};

class HostileReadmes : public ReadmeFolder, public ::testing::WithParamInterface<HostileReadme> {};

// A README pointing at a credentials file must not reach an agent, and a
// pipe or a huge file must not hold up the window while it is refused.
TEST_P(HostileReadmes, EndInASentenceWhileTheMainThreadRuns)
{
    GetParam().place(project, outside);
    testing::PoolHold pool;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 5)
            pool.release();
    });
    timer.start();
    bool ended = false;
    std::string failure;
    auto reading = [&]() -> QCoro::Task<void> {
        try {
            co_await ProjectReadme::read(project);
        } catch (const QuorlError &error) {
            failure = error.message();
        }
        ended = true;
    };
    auto task = reading();
    EXPECT_FALSE(ended);
    QCoro::waitFor(std::move(task));
    EXPECT_GE(ticks, 5);
    EXPECT_EQ(failure, GetParam().sentence(project / "README.md"));
}

INSTANTIATE_TEST_SUITE_P(
    Readme, HostileReadmes,
    ::testing::Values(
        HostileReadme{"LinkOutside",
                      [](const fs::path &project, const fs::path &outside) {
                          write(outside / "credentials", "token=secret");
                          fs::create_symlink(outside / "credentials", project / "README.md");
                      },
                      [](const fs::path &) { return std::string(ProjectReadme::outsideProject); }},
        HostileReadme{"LinkToNothing",
                      [](const fs::path &project, const fs::path &outside) {
                          fs::create_symlink(outside / "gone", project / "README.md");
                      },
                      [](const fs::path &) { return std::string(ProjectReadme::outsideProject); }},
        HostileReadme{"Fifo",
                      [](const fs::path &project, const fs::path &) {
                          ASSERT_EQ(::mkfifo((project / "README.md").c_str(), 0600), 0);
                      },
                      [](const fs::path &readme) { return readme.string() + " is not a regular file, so it was not read."; }},
        HostileReadme{"ThreeMegabytes",
                      [](const fs::path &project, const fs::path &) {
                          write(project / "README.md", "# Big\n\n" + std::string(3'000'000, 'a'));
                      },
                      [](const fs::path &readme) {
                          return readme.string() + " is larger than 2097152 bytes, so it was not read.";
                      }}),
    [](const auto &info) { return std::string(info.param.name); });

struct BeginningCase {
    const char *name;
    std::string bytes;
    std::optional<std::string> beginning;
};

class ReadmeBeginnings : public ReadmeFolder, public ::testing::WithParamInterface<BeginningCase> {};

// Past the limit a README gives what fits, ending on a whole character;
// the bytes within it are held to UTF-8 as a whole README's are.
TEST_P(ReadmeBeginnings, EndOnAWholeCharacterAtTheLimit)
{
    write(project / "README.md", GetParam().bytes);
    std::optional<std::string> beginning;
    std::string failure;
    try {
        beginning = runTask(ProjectReadme::readBeginning(project));
    } catch (const QuorlError &error) {
        failure = error.message();
    }
    if (GetParam().beginning) {
        EXPECT_EQ(failure, "");
        EXPECT_EQ(beginning, GetParam().beginning);
    } else {
        EXPECT_EQ(failure, (project / "README.md").string() + " is not UTF-8 text, so it was not read.");
    }
}

const std::size_t limit = ProjectReadme::sizeLimit;

INSTANTIATE_TEST_SUITE_P(
    Readme, ReadmeBeginnings,
    ::testing::Values(
        BeginningCase{"Short", "# Tool\n\nSays something.", "# Tool\n\nSays something."},
        BeginningCase{"ExactlyTheLimit", std::string(limit, 'a'), std::string(limit, 'a')},
        BeginningCase{"LongerEndsAtTheLimit", std::string(limit + 5, 'a'), std::string(limit, 'a')},
        // "é" is two bytes; the limit falls between them.
        BeginningCase{"CharacterCutInTwo", std::string(limit - 1, 'a') + "\xc3\xa9tail", std::string(limit - 1, 'a')},
        BeginningCase{"NoUTF8WithinTheLimit", "caf\xe9" + std::string(limit, 'a'), std::nullopt},
        BeginningCase{"CutCharacterInAFileOfTheLimit", std::string(limit - 1, 'a') + "\xc3", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

struct ProseCase {
    const char *name;
    std::string text;
    bool prose;
};

class Prose : public ::testing::TestWithParam<ProseCase> {};

TEST_P(Prose, TellsProseFromDecoration)
{
    EXPECT_EQ(ProjectReadme::hasProse(GetParam().text), GetParam().prose);
}

INSTANTIATE_TEST_SUITE_P(
    Readme, Prose,
    ::testing::Values(
        ProseCase{"Empty", "", false},
        ProseCase{"HeadingBadgesAndComment",
                  "# Tool\n\n[![build](https://ci/badge.svg)](https://ci)\n<!-- one line -->\n", false},
        ProseCase{"SentenceUnderHeading", "# Tool\n\nTool turns notes into tasks.\n", true},
        ProseCase{"CommentOverLines", "<!--\nThis is hidden prose.\n-->\n", false},
        ProseCase{"ProseAfterComment", "<!--\nhidden\n-->\nShown.", true},
        ProseCase{"FencedCode", "```sh\nmake install\n```\n~~~\nmore code\n~~~", false},
        ProseCase{"OtherFenceDoesNotClose", "```\ncode\n~~~\nstill code", false},
        ProseCase{"ProseAfterFence", "```\ncode\n```\nDone.", true},
        ProseCase{"RulesAndUnderlines", "Title\n=====\n---\n* * *\n___", true},
        ProseCase{"OnlyRules", "=====\n---\n* * *\n___", false},
        ProseCase{"ImageAndHtml", "![logo](logo.png)\n<p align=\"center\">Tool</p>", false},
        ProseCase{"BareLink", "[docs](https://example.com/docs)", false},
        ProseCase{"LinkInSentence", "[docs](https://example.com) say more", true},
        ProseCase{"IndentedHeading", " \t# Tool", false},
        ProseCase{"CarriageReturnBreaks", "# Tool\rSays something.", true},
        ProseCase{"LineSeparatorBreaks", "# Tool\u2028Says something.", true},
        ProseCase{"NextLineBreaks", "# Tool\u0085Says something.", true}),
    [](const auto &info) { return std::string(info.param.name); });

struct QuoteCase {
    const char *name;
    std::optional<std::string> readme;
    std::optional<std::string> quote;
};

class Quote : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(Quote, IsTheTrimmedTextCutAtALineEnd)
{
    EXPECT_EQ(ProjectReadme::quote(GetParam().readme), GetParam().quote);
}

std::string repeated(const std::string &piece, std::size_t count)
{
    std::string text;
    for (std::size_t index = 0; index < count; ++index)
        text += piece;
    return text;
}

const std::string continues(ProjectReadme::continues);

INSTANTIATE_TEST_SUITE_P(
    Readme, Quote,
    ::testing::Values(
        QuoteCase{"NoReadme", std::nullopt, std::nullopt},
        QuoteCase{"NoProse", "# Tool\n\n![logo](logo.png)\n", std::nullopt},
        QuoteCase{"Short", "\n\n# Tool\n\nSays something.\n\n", "# Tool\n\nSays something."},
        QuoteCase{"ExactlyTheLimit", std::string(12'000, 'a'), std::string(12'000, 'a')},
        QuoteCase{"OneLongLine", std::string(20'000, 'a'), std::string(12'000, 'a') + continues},
        QuoteCase{"CutAtTheLastLineEnd", "Intro.\n" + std::string(11'990, 'b') + "  \nlast line",
                  "Intro.\n" + std::string(11'990, 'b') + continues},
        // An "é" made of "e" and a combining accent is one character.
        QuoteCase{"CountsCharactersNotCodeUnits", repeated("e\u0301", 12'001),
                  repeated("e\u0301", 12'000) + continues}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace quorl
