#include "core/processes/node_runtime.h"
#include "core/quorl_error.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace quorl {
namespace {

namespace fs = std::filesystem;

class NodeRuntimeTest : public ::testing::Test {
protected:
    // A stand-in for node in a folder of its own, saying `says` when asked
    // its version.
    std::string node(const std::string &folder, const std::string &says)
    {
        const fs::path file = root / folder / "node";
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "#!/bin/sh\nprintf '%s' '" << says << "'\n";
        fs::permissions(file, fs::perms::owner_all);
        return file.string();
    }

    QTemporaryDir temporary;
    fs::path root{temporary.path().toStdString()};
};

// Debian 12's own Node.js 18 may stand first on the search path; Quorl's
// scripts need 20 or later.
TEST_F(NodeRuntimeTest, TakesTheFirstRecentNodeElseThePackagedOne)
{
    const std::string old = node("debian", "v18.19.0\n");
    const std::string recent = node("local", "v20.11.1\n");
    const std::string unterminated = node("unterminated", "v21.0.0");
    const std::string junk = node("junk", "not a version\n");
    const std::string packaged = node("packaged", "v22.3.0\n");
    const std::string missing = (root / "missing" / "node").string();
    const struct {
        const char *name;
        std::vector<std::string> candidates;
        std::optional<std::string> packaged;
        std::optional<std::string> chosen;
    } cases[] = {
        {"an older one first is passed over", {missing, old, recent}, packaged, recent},
        {"a version with no line end counts", {junk, unterminated}, packaged, unterminated},
        {"only older ones: the packaged one", {old, junk}, packaged, packaged},
        {"the packaged one alone", {missing}, packaged, packaged},
        {"none at all", {missing}, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<NodeRuntime> chosen = chooseNodeRuntime(c.candidates, c.packaged);
        EXPECT_EQ(chosen ? std::optional(chosen->path) : std::nullopt, c.chosen);
    }
    EXPECT_EQ(chooseNodeRuntime({recent}, std::nullopt)->description(), "Node.js v20.11.1 at " + recent);
}

TEST_F(NodeRuntimeTest, OnlyAnOlderNodeIsRefusedWithItsVersion)
{
    const std::string old = node("debian", "v18.19.0\n");
    try {
        chooseNodeRuntime({old, node("junk", "nothing\n")}, std::nullopt);
        ADD_FAILURE() << "an older node was taken";
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(), "Quorl needs Node.js 20 or later, and the first it found is Node.js v18.19.0 at " + old
                                       + ". Install a newer Node.js or use the packaged Quorl application.");
    }
}

// The version is remembered for the program as it is: one replaced by
// another is asked again.
TEST_F(NodeRuntimeTest, AReplacedNodeIsAskedAgain)
{
    const std::string path = node("local", "v18.0.0\n");
    EXPECT_EQ(nodeVersion(path), "v18.0.0");
    fs::remove(path);
    node("local", "v20.10.0\n");
    EXPECT_EQ(nodeVersion(path), "v20.10.0");
}

} // namespace
} // namespace quorl
