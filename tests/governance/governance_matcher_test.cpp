#include "governance/governance_matcher.h"

#include "core/quorl_error.h"
#include "support/child_processes.h"
#include "support/run_task.h"
#include "support/test_paths.h"
#include "support/wait_until.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <csignal>
#include <fstream>
#include <future>
#include <utility>

#include <unistd.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::runTask;

extern "C" char **environ;

std::map<std::string, std::string> matcherTestEnvironment()
{
    std::map<std::string, std::string> environment;
    for (char **entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos)
            environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return environment;
}

template<typename T>
std::string matcherFailure(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const QuorlError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return std::string("other: ") + error.what();
    }
    return "no failure";
}

class GovernanceMatcherTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    fs::path root = fs::path(temporary.path().toStdString());
    GovernanceMatcherSetup real;
    GovernanceMatcherSetup fake;

    GovernanceMatcherTest()
    {
        real.developmentResources = fs::path(testing::testSourcePath("../resources"));
        real.environment = matcherTestEnvironment();
        fs::create_directories(root / "fake/ProjectTools");
        fs::copy_file(testing::testSourcePath("fakes/fake_matcher.mjs"), root / "fake/ProjectTools/matching.mjs");
        fake = real;
        fake.resources = root / "fake";
    }

    GovernanceMatcherSetup mode(const std::string &name) const
    {
        GovernanceMatcherSetup setup = fake;
        setup.environment["FAKE_MATCHER_MODE"] = name;
        return setup;
    }
    GovernanceMatcherSetup talkingThenKilled() const
    {
        GovernanceMatcherSetup setup = mode("killed");
        setup.environment["FAKE_MATCHER_TALKING"] = "1";
        return setup;
    }
    GovernanceMatcherSetup reply(const std::string &json) const
    {
        GovernanceMatcherSetup setup = mode("reply");
        setup.environment["FAKE_MATCHER_REPLY"] = json;
        return setup;
    }
};

TEST_F(GovernanceMatcherTest, TheRealScriptAnswersTheThreeQuestionsForASmallProject)
{
    const fs::path project = root / "shop";
    for (const char *file : {"src/a.ts", "src/web/b.ts", "docs/c.md", "node_modules/x/d.ts"}) {
        fs::create_directories((project / file).parent_path());
        std::ofstream(project / file) << "x";
    }
    EXPECT_EQ(runTask(GovernanceMatcher::scan(real, project, {"src/**", "**/*.md"})).paths,
              (std::vector<std::string>{"docs/c.md", "src/a.ts", "src/web/b.ts"}));
    EXPECT_EQ(runTask(GovernanceMatcher::covering(real, project, {"src/web/b.ts"}, {{"src/web/**"}, {"docs/**"}, {}})),
              (GovernanceCovering{{true, false, false}, {{}, {}, {}}}));
    EXPECT_EQ(runTask(GovernanceMatcher::classify(real, {"a.md", "src/x.ts", "b.md"}, {{"*.md"}, {"src/*"}})),
              (std::vector<std::vector<std::int64_t>>{{0, 2}, {1}}));
}

// An installed Quorl keeps the Node.js it ships among the machine's own
// programs, which the matcher tries before any other node.
TEST_F(GovernanceMatcherTest, ThePackagedNodeAmongTheProgramsRunsTheRealScript)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    ASSERT_FALSE(node.isEmpty());
    const fs::path programs = root / "lib";
    const fs::path marker = root / "packaged node ran";
    fs::create_directories(programs / "bin");
    std::ofstream(programs / "bin" / "node") << "#!/bin/sh\ntouch '" << marker.string() << "'\nexec '"
                                             << node.toStdString() << "' \"$@\"\n";
    fs::permissions(programs / "bin" / "node", fs::perms::owner_all);
    const fs::path project = root / "shop";
    fs::create_directories(project / "src");
    std::ofstream(project / "src" / "a.ts") << "x";
    GovernanceMatcherSetup packaged = real;
    packaged.programs = programs;
    EXPECT_EQ(runTask(GovernanceMatcher::scan(packaged, project, {"src/**"})).paths,
              std::vector<std::string>{"src/a.ts"});
    EXPECT_TRUE(fs::exists(marker));
}

TEST_F(GovernanceMatcherTest, AGlobTheRealScriptCannotReadIsItsGroupsProblemAndTheRestStands)
{
    const fs::path project = root / "shop";
    fs::create_directories(project / "docs");
    std::ofstream(project / "docs" / "c.md") << "x";
    const std::string backwards = "The glob \u201c[z-a]*\u201d cannot be read: the range z-a runs backwards.";
    EXPECT_EQ(runTask(GovernanceMatcher::scan(real, project, {"[z-a]*", "docs/*.md"})),
              (GovernanceScan{{"docs/c.md"}, {backwards}}));
    EXPECT_EQ(runTask(GovernanceMatcher::covering(real, project, {"docs/c.md"}, {{"docs/**"}, {"[z-a]*"}})),
              (GovernanceCovering{{true, false}, {{}, {backwards}}}));
    EXPECT_EQ(runTask(GovernanceMatcher::classify(real, {"docs/c.md", "]a.md"}, {{"[z-a]*"}, {"[]]*.md"}})),
              (std::vector<std::vector<std::int64_t>>{{}, {1}}));
}

TEST_F(GovernanceMatcherTest, ClassifyWithNothingToClassifyStartsNoChild)
{
    GovernanceMatcherSetup nowhere = fake;
    nowhere.environment["PATH"] = "";
    EXPECT_EQ(runTask(GovernanceMatcher::classify(nowhere, {}, {{"a"}, {"b"}, {"c"}})),
              std::vector<std::vector<std::int64_t>>(3));
    EXPECT_TRUE(runTask(GovernanceMatcher::classify(nowhere, {"a"}, {})).empty());
    // Asked before the files are known, without a runtime to start.
    std::promise<std::vector<std::string>> none;
    none.set_value({});
    EXPECT_EQ(runTask(GovernanceMatcher::classifyOnceGiven(nowhere, none.get_future(), {{"a"}})),
              std::vector<std::vector<std::int64_t>>(1));
    EXPECT_EQ(matcherFailure(GovernanceMatcher::scan(nowhere, root, {})),
              "The bundled project matcher runtime is missing.");
}

TEST_F(GovernanceMatcherTest, TheRequestCarriesCoveringPathsUnderGlobsAndNoNodeOptions)
{
    const std::vector<std::string> echoed = runTask(GovernanceMatcher::scan(mode("echo"), "/p/shop", {})).paths;
    ASSERT_EQ(echoed.size(), 1u);
    EXPECT_EQ(echoed[0], R"({"globs":[],"project":"/p/shop"})");

    GovernanceMatcherSetup environment = mode("environment");
    environment.environment["NODE_OPTIONS"] = "--require /nowhere.js";
    environment.environment["FAKE_MATCHER_OTHER"] = "kept";
    EXPECT_EQ(runTask(GovernanceMatcher::scan(environment, root, {})).paths,
              (std::vector<std::string>{"absent", "kept"}));
}

TEST_F(GovernanceMatcherTest, FailuresAndBadRepliesGiveTheirSentences)
{
    struct Case {
        GovernanceMatcherSetup setup;
        std::string failure;
    };
    const Case scans[] = {
        {mode("sentence"), "These globs could not be read.\n"},
        {mode("silent"), "The project matcher failed without a message (exit status 3)."},
        {mode("killed"), "The project matcher was killed by signal 9 (Killed) without a message."},
        {talkingThenKilled(), "{\"paths\":["},
        {mode("warning"), "other: "},
        {reply(R"({"paths":["src/../x.ts"]})"), "Matcher returned a path outside this project."},
        {reply(R"({"paths":[".."]})"), "Matcher returned a path outside this project."},
        {reply(R"({"paths":["/etc/hosts"]})"), "Matcher returned a path outside this project."},
        {reply(R"({"paths":["..config/x","a//b"]})"), "no failure"},
        {reply(R"({"other":[]})"), "other: "},
    };
    for (const Case &example : scans) {
        const std::string failure = matcherFailure(GovernanceMatcher::scan(example.setup, root, {}));
        if (example.failure == "other: ")
            EXPECT_TRUE(failure.starts_with("other: ")) << failure;
        else
            EXPECT_EQ(failure, example.failure);
    }
    EXPECT_EQ(matcherFailure(GovernanceMatcher::covering(reply(R"({"covering":[true,false]})"), root, {}, {{}, {}, {}})),
              "Matcher answered for a different number of groups.");
    for (const char *index : {"2", "-1"})
        EXPECT_EQ(matcherFailure(GovernanceMatcher::classify(reply(std::string(R"({"groups":[[)") + index + "]]}"),
                                                             {"a", "b"}, {{"*"}})),
                  "Matcher answered for a different set of files or groups.");
    EXPECT_EQ(runTask(GovernanceMatcher::classify(reply(R"({"groups":[[1,0,1]]})"), {"a", "b"}, {{"*"}})),
              (std::vector<std::vector<std::int64_t>>{{1, 0, 1}}));
}

TEST_F(GovernanceMatcherTest, AReplyOfExactlyTheLimitIsTakenAndOneByteMoreIsNot)
{
    GovernanceMatcherSetup sized = mode("sized");
    sized.scanOutputLimit = 100'000;
    sized.environment["FAKE_MATCHER_SIZE"] = "100000";
    EXPECT_TRUE(runTask(GovernanceMatcher::scan(sized, root, {})).paths.empty());
    sized.environment["FAKE_MATCHER_SIZE"] = "100001";
    EXPECT_EQ(matcherFailure(GovernanceMatcher::scan(sized, root, {})), "Matching-file results are too large.");
}

// The test process's children that have ended but were never waited for.
std::vector<std::string> unreapedChildren()
{
    std::vector<std::string> zombies;
    for (const testing::ChildProcess &child : testing::childProcesses())
        if (child.state == 'Z')
            zombies.push_back(child.stat);
    return zombies;
}

bool isChildOfTheTest(pid_t pid)
{
    const std::vector<testing::ChildProcess> children = testing::childProcesses();
    return std::any_of(children.begin(), children.end(),
                       [pid](const testing::ChildProcess &child) { return child.pid == pid; });
}

// A scan asks while it still lists its project: the script starts at once,
// is asked once the files come, and is stopped when gathering them fails.
TEST_F(GovernanceMatcherTest, TheScriptStartsBeforeItsFilesComeAndIsStoppedWhenTheyNeverDo)
{
    enum class Given { files, none, failure };
    for (const Given given : {Given::files, Given::none, Given::failure}) {
        SCOPED_TRACE(int(given));
        const std::vector<testing::ChildProcess> before = testing::childProcesses();
        std::promise<std::vector<std::string>> files;
        auto asking = GovernanceMatcher::classifyOnceGiven(real, files.get_future(), {{"*.md"}, {"src/*"}});
        pid_t script = 0;
        ASSERT_TRUE(testing::waitUntil([&] {
            const std::vector<testing::ChildProcess> started = testing::childrenStartedSince(before);
            script = started.empty() ? 0 : started.front().pid;
            return script > 0;
        }));
        switch (given) {
        case Given::files:
            files.set_value({"a.md", "src/x.ts", "b.md"});
            EXPECT_EQ(runTask(std::move(asking)), (std::vector<std::vector<std::int64_t>>{{0, 2}, {1}}));
            break;
        case Given::none:
            files.set_value({});
            EXPECT_EQ(runTask(std::move(asking)), std::vector<std::vector<std::int64_t>>(2));
            break;
        case Given::failure:
            files.set_exception(std::make_exception_ptr(QuorlError("The project folder could not be read.")));
            EXPECT_EQ(matcherFailure(std::move(asking)), "The project folder could not be read.");
            break;
        }
        EXPECT_TRUE(testing::waitUntil([&] { return !isChildOfTheTest(script); })) << "the script outlived its call";
    }
}

TEST_F(GovernanceMatcherTest, AScriptThatEndsWithoutReadingItsRequestIsWaitedFor)
{
    std::vector<std::string> files;
    for (int index = 0; index < 20'000; ++index)
        files.push_back("src/module_" + std::to_string(index) + "/file.ts");
    EXPECT_EQ(matcherFailure(GovernanceMatcher::classify(mode("unread"), files, {{"src/**"}})).rfind("other: ", 0), 0u);
    EXPECT_TRUE(testing::waitUntil([] { return unreapedChildren().empty(); }))
        << "still unreaped: " << (unreapedChildren().empty() ? std::string() : unreapedChildren().front());
}

TEST_F(GovernanceMatcherTest, ATimedOutScriptIsStoppedWithItsHelpers)
{
    // The script must have started its helper before the limit for the
    // stop to be about the helper at all; on a busy machine the matcher,
    // run below the window's priority, may take longer than a second to
    // start, so a limit that came first is asked again, longer.
    const fs::path pidFile = root / "helper.pid";
    const fs::path record = root / "helper.record";
    pid_t helper = 0;
    for (const auto &[limit, said] : {std::pair{1, "1 second"}, std::pair{4, "4 seconds"}, std::pair{16, "16 seconds"}}) {
        GovernanceMatcherSetup hanging = mode("grandchild");
        hanging.scanTimeout = std::chrono::seconds(limit);
        hanging.environment["FAKE_MATCHER_PIDFILE"] = pidFile.string();
        hanging.environment["FAKE_MATCHER_RECORD"] = record.string();
        EXPECT_EQ(matcherFailure(GovernanceMatcher::scan(hanging, root, {})),
                  std::string("The project matcher did not answer within ") + said + ", so it was stopped.");
        // The grandchild held the pipe: only killing the whole group ends
        // the read before the grandchild has slept out.
        EXPECT_FALSE(fs::exists(record)) << "the read waited for the helper to end by itself";
        std::ifstream(pidFile) >> helper;
        if (helper > 0)
            break;
    }
    ASSERT_GT(helper, 0) << "the script never started its helper";
    EXPECT_TRUE(testing::waitUntil([&] { return ::kill(helper, 0) != 0; })) << "the helper outlived the limit";
}

// The program's end stops a script for good, so it runs in a process of
// its own: a script hanging with its helper is killed with the helper, its
// call fails at once with the end's sentence, and a later call is refused
// without a child.
TEST_F(GovernanceMatcherTest, TheProgramsEndStopsARunningScriptAndRefusesLaterOnes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto stopAndAskAgain = [this] {
        const fs::path pidFile = root / "helper.pid";
        const fs::path record = root / "helper.record";
        GovernanceMatcherSetup hanging = mode("grandchild");
        hanging.scanTimeout = std::chrono::minutes(1);
        hanging.environment["FAKE_MATCHER_PIDFILE"] = pidFile.string();
        hanging.environment["FAKE_MATCHER_RECORD"] = record.string();
        auto scanning = GovernanceMatcher::scan(hanging, root, {});
        pid_t helper = 0;
        const bool helperStarted = testing::waitUntil([&] {
            std::ifstream(pidFile) >> helper;
            return helper > 0;
        }, std::chrono::minutes(2));
        GovernanceMatcher::stopForTheProgramsEnd();
        const std::string failure = matcherFailure(std::move(scanning));
        // The call did not wait for the helper to end by itself.
        const bool helperCutShort = !fs::exists(record);
        const bool helperGone = testing::waitUntil([&] { return ::kill(helper, 0) != 0; });
        const std::vector<testing::ChildProcess> before = testing::childProcesses();
        const std::string later = matcherFailure(GovernanceMatcher::scan(fake, root, {}));
        const bool noneStarted = testing::childrenStartedSince(before).empty();
        const std::string sentence = "The project matcher was stopped as Quorl quit.";
        std::fprintf(stderr,
                     "started %d, failure \"%s\", helper cut short %d, helper gone %d, later \"%s\", none started %d\n",
                     helperStarted, failure.c_str(), helperCutShort, helperGone, later.c_str(), noneStarted);
        std::fflush(stderr);
        ::_exit(helperStarted && failure == sentence && helperCutShort && helperGone && later == sentence && noneStarted
                    ? 0
                    : 1);
    };
    EXPECT_EXIT(stopAndAskAgain(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace quorl
