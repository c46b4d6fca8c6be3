#include "core/files/file_access.h"
#include "lifecycle/engine/environments/environment_closure.h"
#include "lifecycle/engine/environments/isolation_proof.h"
#include "pick_up_fixture.h"
#include "record/setup/environment.h"
#include "support/failure_of.h"
#include "support/test_paths.h"

#include <QTcpServer>

#include <csignal>
#include <fstream>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

// A port block of 30 nobody on the machine listens on, so proofs of
// parallel test runs never meet.
std::int64_t freeBase()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        const std::int64_t base = 20000 + (QUuid::createUuid().data1 % 2000) * 10;
        bool free = true;
        for (std::int64_t port = base + 10; free && port < base + 30; ++port) {
            QTcpServer probe;
            free = probe.listen(QHostAddress::LocalHost, quint16(port));
        }
        if (free)
            return base;
    }
    return 29000;
}

class IsolationProofTest : public PickUpTest {
protected:
    ~IsolationProofTest() override
    {
        // Whatever a failing proof left listening goes with the test.
        std::error_code none;
        for (const fs::directory_entry &entry : fs::directory_iterator(places, none))
            if (entry.path().extension() == ".pid")
                if (const std::int64_t pid = std::atoll(readWholeFile(entry.path()).c_str()); pid > 0)
                    ::kill(pid_t(pid), SIGKILL);
    }

    void commands(const std::string &setup, const std::string &stop)
    {
        fs::create_directories(places);
        settings(R"({"quorl": {"setupCommand": ")" + setup + R"(", "stopCommand": ")" + stop
                 + R"(", "portBase": )" + std::to_string(base) + R"(, "portStride": 10}})");
    }
    // Starts the fake service on the environment's first port.
    std::string listen() const
    {
        return "/usr/bin/python3 " + testSourcePath("fakes/fake_listener.py") + " ${QUORL_ENV_PORTS%-*} "
               + (places / "$QUORL_ENV_INDEX.pid").string();
    }
    // Stops it and waits until its descriptors are gone.
    std::string stopListening() const
    {
        const std::string pid = "$(cat " + (places / "$QUORL_ENV_INDEX.pid").string() + ")";
        return "kill " + pid + "; for i in $(seq 200); do [ -z \\\"$(ls /proc/" + pid
               + "/fd 2>/dev/null)\\\" ] && break; sleep 0.05; done";
    }
    std::string block(std::int64_t index) const
    {
        return std::to_string(base + index * 10) + "-" + std::to_string(base + index * 10 + 9);
    }
    IsolationProof prove() { return runTask(engine().proveIsolation()); }
    // Nothing of a proof outlives it: no live environment, no worktree, no
    // listener on either block.
    void expectNothingLeft()
    {
        EXPECT_EQ(liveEnvironments().size(), 0u);
        for (const Environment &environment : environments())
            EXPECT_FALSE(fs::exists(environment.path)) << environment.path;
        EXPECT_EQ(runTask(engine().listeners(block(1))), std::vector<std::string>{});
        EXPECT_EQ(runTask(engine().listeners(block(2))), std::vector<std::string>{});
    }
    std::vector<Finding> proofFindings()
    {
        std::vector<Finding> found;
        for (const Finding &finding : runTask(store().list<Finding>()))
            if (finding.where == "environments" && finding.what.starts_with("Isolation"))
                found.push_back(finding);
        return found;
    }

    fs::path places = fs::path(temporary.path().toStdString()) / "places";
    std::int64_t base = freeBase();
};

TEST_F(IsolationProofTest, AListenerStoppedOnCloseProvesIsolationAndOneLeftBehindDoesNot)
{
    commands(listen(), stopListening());
    openEngine();
    const IsolationProof proof = prove();
    const std::vector<std::string> held = {
        "environments 1 and 2 at separate worktrees",
        "setup ran in both",
        "ports differ (" + block(1) + " \u00B7 " + block(2) + ")",
        "env files copied into each worktree (.env)",
        "nothing listens on " + block(1) + " after the close",
        "nothing listens on " + block(2) + " after the close",
        "both closed with nothing left",
    };
    EXPECT_EQ(proof.held, held);
    EXPECT_EQ(proof.failed, std::vector<std::string>{});
    EXPECT_EQ(proof.finding.what, "Isolation proven");
    EXPECT_EQ(proof.finding.kind, FindingKind::optimisation);
    EXPECT_EQ(proof.finding.status, FindingStatus::done);
    EXPECT_EQ(proof.finding.why, [&] {
        std::string text;
        for (const std::string &entry : held)
            text += (text.empty() ? "" : "; ") + entry;
        return text;
    }());
    expectNothingLeft();

    commands(listen(), "true");
    const IsolationProof left = prove();
    ASSERT_EQ(left.failed.size(), 2u);
    for (std::int64_t index : {1, 2}) {
        const std::string pid = readWholeFile(places / (std::to_string(index) + ".pid"));
        EXPECT_TRUE(left.failed[index - 1].starts_with("still listening on " + block(index) + " after the close: "))
            << left.failed[index - 1];
        EXPECT_TRUE(left.failed[index - 1].ends_with(" (" + pid + ") on " + std::to_string(base + index * 10)))
            << left.failed[index - 1];
    }
    EXPECT_EQ(left.finding.what, "Isolation not proven");
    EXPECT_EQ(left.finding.kind, FindingKind::cleanup);
    EXPECT_EQ(left.finding.status, FindingStatus::open);
    EXPECT_EQ(left.finding.why, left.failed[0] + "; " + left.failed[1]);
    EXPECT_EQ(proofFindings().size(), 2u) << "one finding per proof";
}

TEST_F(IsolationProofTest, WithoutCommandsTheDefaultBlocksAreComparedAndTheMissingSetupFails)
{
    settings(R"({"quorl": {"portBase": 3000, "portStride": 10}})");
    openEngine();
    // An empty socket table: nothing listens, whatever this machine runs.
    const fs::path proc = places / "proc";
    fs::create_directories(proc / "net");
    writeFileAtomically(proc / "net" / "tcp", "  sl  local_address rem_address   st\n");
    engine().setProcRoot(proc);
    const IsolationProof proof = prove();
    EXPECT_EQ(proof.held, (std::vector<std::string>{"environments 1 and 2 at separate worktrees",
                                                    "ports differ (3010-3019 \u00B7 3020-3029)",
                                                    "env files copied into each worktree (.env)",
                                                    "nothing listens on 3010-3019 after the close",
                                                    "nothing listens on 3020-3029 after the close"}));
    EXPECT_EQ(proof.failed, (std::vector<std::string>{
                                "no setup command: nothing makes an environment its own (set it in the "
                                "Environments window)"}));
    EXPECT_EQ(proof.finding.what, "Isolation not proven");
    EXPECT_EQ(liveEnvironments().size(), 0u);
}

TEST_F(IsolationProofTest, AProbeOrCloseThatFailsIsAFailedCheckAndEveryEnvironmentIsStillClosed)
{
    commands(listen(), stopListening());
    openEngine();
    engine().setProcRoot(places / "no-proc");
    const IsolationProof unread = prove();
    ASSERT_EQ(unread.failed.size(), 2u);
    for (std::int64_t index : {1, 2})
        EXPECT_EQ(unread.failed[index - 1], "listeners on " + block(index)
                                                + " could not be looked for after the close: The socket table "
                                                + (places / "no-proc" / "net" / "tcp").string()
                                                + " could not be read: No such file or directory.");
    EXPECT_EQ(unread.finding.what, "Isolation not proven");
    engine().setProcRoot("/proc");
    expectNothingLeft();

    // The first close runs a stop command that breaks the settings file, so
    // the second close cannot read its commands and throws.
    commands(listen(), stopListening() + "; echo broken > " + (project / ".quorl" / "project.json").string());
    const IsolationProof broken = prove();
    ASSERT_FALSE(broken.failed.empty());
    EXPECT_TRUE(broken.failed[0].starts_with("environment 2 could not be closed: ")) << broken.failed[0];
    EXPECT_EQ(broken.finding.what, "Isolation not proven");
    EXPECT_EQ(broken.finding.why.substr(0, broken.failed[0].size()), broken.failed[0]);
    const std::vector<Environment> live = liveEnvironments();
    ASSERT_EQ(live.size(), 1u) << "the first was closed before the second failed";
    EXPECT_EQ(live[0].index, 2);

    // With the settings mended the other environment closes as usual.
    commands(listen(), stopListening());
    runTask(engine().closeEnvironment(live[0], "Isolation proof is done.", true));
    expectNothingLeft();
}

TEST_F(IsolationProofTest, ASecondCreationThatFailsClosesTheFirstAndRecordsNothing)
{
    // The first setup puts a file where the second worktree must go.
    commands(listen() + "; b=$(echo $PWD | sed s/isolation-a-/isolation-b-/); mkdir -p $b; touch $b/blocker",
             stopListening());
    openEngine();
    const std::string failure = failureOf([&] { prove(); });
    EXPECT_FALSE(failure.empty());
    EXPECT_EQ(proofFindings().size(), 0u);
    EXPECT_EQ(liveEnvironments().size(), 0u);
    EXPECT_EQ(runTask(engine().listeners(block(1))), std::vector<std::string>{});
    for (const fs::directory_entry &entry : fs::directory_iterator(project.parent_path()))
        if (entry.path().filename().string().find("isolation-a-") != std::string::npos)
            ADD_FAILURE() << "left " << entry.path();
}

} // namespace
} // namespace quorl::testing
