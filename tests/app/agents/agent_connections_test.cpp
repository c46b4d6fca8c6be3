#include "app/agents/agent_connections.h"


#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

namespace quorl {
namespace {

namespace fs = std::filesystem;

TEST(AgentEnvironment, RebuildsTheSearchPathAndDropsWhatAgentsMustNotSee)
{
    struct Case {
        const char *name;
        std::map<std::string, std::string> process;
        std::string path;
    };
    const std::string front = "/usr/local/bin:/home/me/.local/bin:/usr/bin:/bin:/usr/sbin:/sbin";
    const std::vector<Case> cases{
        {"inherited path last", {{"PATH", "/custom/bin:/usr/bin"}}, front + ":/custom/bin:/usr/bin"},
        {"no path", {}, front},
        {"empty path", {{"PATH", ""}}, front},
        {"empty and relative entries", {{"PATH", "::/custom/bin:.:bin:/usr/bin:"}}, front + ":/custom/bin:/usr/bin"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        auto process = test.process;
        process["ANTHROPIC_API_KEY"] = "secret";
        process["LANG"] = "C.UTF-8";
        const auto environment = agentEnvironment(process, "/home/me");
        EXPECT_EQ(environment.at("PATH"), test.path);
        EXPECT_FALSE(environment.contains("ANTHROPIC_API_KEY"));
        EXPECT_EQ(environment.at("LANG"), "C.UTF-8");
    }
}

class ExecutableSearch : public ::testing::Test {
protected:
    fs::path folder(const std::string &name)
    {
        const fs::path made = fs::path(temporary.path().toStdString()) / name;
        fs::create_directories(made);
        return made;
    }
    std::string program(const fs::path &in, const std::string &name, bool executable = true)
    {
        const fs::path file = in / name;
        std::ofstream(file) << "#!/bin/sh\n";
        fs::permissions(file, executable ? fs::perms::owner_all : fs::perms::owner_read);
        return file.string();
    }

    QTemporaryDir temporary;
};

TEST_F(ExecutableSearch, TakesThePathInOrderBeforeThePackagedCandidates)
{
    const fs::path first = folder("first");
    const fs::path second = folder("second");
    const fs::path packaged = folder("packaged");
    program(first, "node", false);
    const std::string onPath = program(second, "node");
    const std::string bundled = program(packaged, "node");
    const std::map<std::string, std::string> environment{{"PATH", "::" + first.string() + ":" + second.string() + ":"}};

    EXPECT_EQ(findExecutable(environment, "node", {bundled}), onPath);
    EXPECT_EQ(findExecutable({{"PATH", first.string()}}, "node", {bundled}), bundled);
    EXPECT_EQ(findExecutable({{"PATH", first.string()}}, "node", {}), std::nullopt);
}

TEST_F(ExecutableSearch, PackagedProgramsServeOnlyWhenTheirFolderExists)
{
    const fs::path packaged = folder("share");
    const fs::path programs = folder("lib");
    const fs::path development = folder("checkout");
    fs::create_directories(programs / "ClaudeBridge");
    std::ofstream(programs / "ClaudeBridge" / "bridge.mjs") << "";

    // The bridge and node are the machine's own programs, never looked
    // for among the files that are the same on every machine.
    EXPECT_EQ(AgentResources({packaged, development, programs}).bridgeScript(),
              programs / "ClaudeBridge" / "bridge.mjs");
    EXPECT_EQ(AgentResources({packaged, development, programs}).packagedNode(), (programs / "bin" / "node").string());
    EXPECT_EQ(AgentResources({programs, development, packaged}).bridgeScript(),
              development / "ClaudeBridge" / "bridge.mjs");
    const fs::path missing = programs / "missing";
    EXPECT_EQ(AgentResources({packaged, development, missing}).bridgeScript(),
              development / "ClaudeBridge" / "bridge.mjs");
    EXPECT_EQ(AgentResources({packaged, development, missing}).packagedNode(), std::nullopt);
}

} // namespace
} // namespace quorl
