#pragma once

#include "core/json/json_value.h"
#include "core/rpc/rpc_process.h"
#include "core/time/clock.h"
#include "support/json_value_printer.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>

namespace quorl::testing {

// The agent programs installed for these tests: the Codex command line
// from the pinned cache folder, the Claude bridge with its SDK next to it,
// and node on the search path. A missing piece carries the sentence that
// says why its tests skip; outside a network namespace of their own (see
// isolated_network.cpp) every piece counts as missing.
struct RealPeers {
    std::optional<std::string> codex;
    std::string codexMissing;
    std::optional<std::string> node;
    std::string bridgeScript;
    std::string claudeMissing;

    static const RealPeers &installed();
};

// One real agent child per test, with a home, Codex home and Claude
// configuration folder of its own under the build folder (Codex refuses
// parts of its set-up under the system temporary folder). The tests run in
// a network namespace with only loopback, and every proxy variable points at
// a local port that refuses connections besides.
class RealPeerTest : public ::testing::Test {
protected:
    RealPeerTest();
    ~RealPeerTest() override;

    const std::filesystem::path &home() const { return m_home; }
    std::filesystem::path codexHome() const { return m_home / "codex"; }
    std::filesystem::path claudeConfig() const { return m_home / "claude"; }
    RPCConnection::Environment environment() const;
    // A Claude sign-in with made-up tokens in the configuration folder: the
    // agent believes someone is signed in and reaches for the network,
    // where the refusing proxy stops it.
    void writeMadeUpClaudeSignIn() const;
    // Codex's own switches against checking for updates and sending usage
    // analytics, in its configuration file.
    void writeCodexSettings() const;
    // A ChatGPT sign-in with made-up tokens in the Codex home: Codex reports
    // a ChatGPT account and sends turns, which meet the refusing proxy.
    void writeMadeUpCodexSignIn() const;
    // This test's own children that still run, with their command lines
    // (the arguments joined by spaces).
    struct Child {
        pid_t pid;
        std::string command;
    };
    std::vector<Child> children() const;
    // The processes that run with `parent` as their parent.
    static std::vector<Child> childrenOf(pid_t parent);
    // Those of the processes that still run: neither gone nor ended and
    // waiting to be reaped.
    static std::vector<pid_t> stillRunning(const std::vector<pid_t> &pids);
    // The process id of this test's own child whose command line holds the
    // argument, when one runs.
    std::optional<pid_t> childProcess(const std::string &argument) const;

    void start(const std::string &executable, const std::vector<std::string> &arguments);
    JSONValue call(const std::string &method, const JSONValue &params);
    // Waits in real time for a message from the child that matches;
    // earlier messages count too. Fails the test when none comes in time.
    JSONValue awaitMessage(const std::string &what, const std::function<bool(const JSONValue &)> &matches,
                           std::chrono::milliseconds timeout);
    JSONValue awaitMessage(const std::string &method, std::chrono::milliseconds timeout);

    std::unique_ptr<RPCProcess> connection;
    std::vector<JSONValue> messages;
    std::vector<std::string> exits;

private:
    std::filesystem::path m_home;
    int m_refusingPort = -1;
    int m_refusingSocket = -1;
};

} // namespace quorl::testing
