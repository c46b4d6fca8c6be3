#include "conversations/conversation_link.h"
#include "conversations/conversation_local_store.h"
#include "core/conversations/conversation.h"
#include "core/files/file_access.h"
#include "core/json/json_value.h"
#include "core/json/state_json.h"
#include "fake_peer_script.h"
#include "quorl_process_fixture.h"
#include "record/database/project_identity.h"
#include "record/project_store.h"
#include "support/stale_socket.h"
#include "support/wait_until.h"
#include "workspace/service_liveness.h"

#include <QProcess>

#include <csignal>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// The build's own binary, whose agent is the fake bridge, found first on
// the agents' search path.
class QuorlBinaryTest : public testing::QuorlProcessFixture {
protected:
    QuorlBinaryTest()
    {
        fs::create_directories(root / ".local" / "bin");
        fs::create_symlink(testing::FakePeerScript::program(testing::FakePeer::bridge), root / ".local" / "bin" / "node");
        bridge.write();
    }

    ~QuorlBinaryTest() override
    {
        // A failing run leaves no agent behind that outlived the program.
        for (pid_t pid : agents)
            if (ServiceLiveness::alive(pid))
                ::kill(pid, SIGKILL);
    }

    QProcess &start(const QStringList &arguments)
    {
        QProcessEnvironment given = environment();
        given.insert(QStringLiteral("QUORL_FAKE_SCRIPT"), QString::fromStdString(bridge.scriptFile().string()));
        return QuorlProcessFixture::start(QStringLiteral(QUORL_BINARY), arguments, given);
    }

    testing::FakePeerScript bridge{testing::FakePeer::bridge};
    std::vector<pid_t> agents;
};

TEST_F(QuorlBinaryTest, OpensTheGivenProjectAndShutsDownOnTermination)
{
    QProcess &quorl = start({QStringLiteral("--project"), QString::fromStdString(project.string())});
    ASSERT_TRUE(waitForOutput(quorl, "quorl: running"));
    // The record opens off the main thread, and is said once it has.
    ASSERT_TRUE(waitForOutput(quorl, QByteArray("opened project ") + QByteArray::fromStdString(project.string())));
    const auto id = ProjectIdentity::read(project);
    ASSERT_TRUE(id);
    EXPECT_TRUE(fs::exists(ProjectStore::databaseURL(state, *id)));

    terminate(quorl);
    const auto workspace = ConversationLocalStore(state).readWorkspace();
    ASSERT_TRUE(workspace);
    ASSERT_EQ(workspace->projects.size(), 1u);
    EXPECT_EQ(workspace->projects.front().project, project.string());
    EXPECT_NE(log().find("shutting down"), std::string::npos);
}

// A kill, Ctrl-C in the terminal it was started from, and that terminal
// closed or the login session ended: each runs the same orderly quit, which
// keeps the open projects and says that it shuts down.
TEST_F(QuorlBinaryTest, EverySignalThatAsksItToEndRunsTheOrderlyQuit)
{
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signalNumber));
        QProcess &quorl = start({QStringLiteral("--project"), QString::fromStdString(project.string())});
        ASSERT_TRUE(waitForOutput(quorl, QByteArray("opened project ") + QByteArray::fromStdString(project.string())));
        terminate(quorl, signalNumber);
        EXPECT_TRUE(logHas("signal " + std::to_string(signalNumber) + " received; shutting down"));
        const auto workspace = ConversationLocalStore(state).readWorkspace();
        ASSERT_TRUE(workspace);
        ASSERT_EQ(workspace->projects.size(), 1u);
        EXPECT_EQ(workspace->projects.front().project, project.string());
    }
}

TEST_F(QuorlBinaryTest, ALaterStartHandsItsLinkToTheRunningOneAndExits)
{
    const Conversation conversation = saveConversation();
    QProcess &first = start({QStringLiteral("--project"), QString::fromStdString(project.string())});
    ASSERT_TRUE(waitForOutput(first, "quorl: running"));

    QProcess &second = start({QString::fromStdString(ConversationLink::of(conversation.id))});
    ASSERT_TRUE(testing::waitUntil([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The later start opened nothing of its own.
    EXPECT_FALSE(second.readAllStandardOutput().contains("quorl: running"));
    EXPECT_TRUE(logHas("Opened the conversation " + uppercaseUUID(conversation.id) + " from a link"));
    terminate(first);
}

TEST_F(QuorlBinaryTest, ALinkOfTheFirstStartIsHeldForItsWindowAndAStaleSocketDoesNotStopIt)
{
    const Conversation conversation = saveConversation();
    // The socket a start that crashed leaves behind, with nobody on it.
    testing::leaveStaleSocket((state / "quorl.socket").string());

    QProcess &quorl = start({QString::fromStdString(ConversationLink::of(conversation.id))});
    ASSERT_TRUE(waitForOutput(quorl, "quorl: running"));
    EXPECT_TRUE(logHas("Opened the conversation " + uppercaseUUID(conversation.id) + " from a link"));
    terminate(quorl);
}

// The bridge leaves a helper of its own in its process group that ignores
// SIGTERM, and ignores SIGTERM itself or ends on it.
class QuorlBinaryAgentsTest : public QuorlBinaryTest, public ::testing::WithParamInterface<bool> {};

TEST_P(QuorlBinaryAgentsTest, AnAgentThatHoldsOnAndWhatItStartedAreGoneOnceTheProgramHasQuit)
{
    const Conversation conversation = saveConversation();
    const fs::path pids = root / "bridge-pids.json";
    bridge.option("stubborn", JSONValue::makeObject({{"pids", pids.string()}, {"helperOnly", GetParam()}})).write();

    QProcess &quorl = start({QString::fromStdString(ConversationLink::of(conversation.id))});
    ASSERT_TRUE(waitForOutput(quorl, "quorl: running"));
    ASSERT_TRUE(testing::waitUntil([&] { return fs::exists(pids); }));
    const JSONValue started = JSONValue::decode(readWholeFile(pids));
    const auto agent = static_cast<pid_t>(started["pid"].integer().value_or(0));
    const auto helper = static_cast<pid_t>(started["helper"].integer().value_or(0));
    agents = {agent, helper};
    ASSERT_TRUE(ServiceLiveness::alive(agent));
    ASSERT_TRUE(ServiceLiveness::alive(helper));

    terminate(quorl);
    // Both were killed before the program returned; a killed one may take
    // a moment to end.
    EXPECT_TRUE(testing::waitUntil([&] { return !ServiceLiveness::alive(agent); }, std::chrono::seconds(5)));
    EXPECT_TRUE(testing::waitUntil([&] { return !ServiceLiveness::alive(helper); }, std::chrono::seconds(5)));
}

INSTANTIATE_TEST_SUITE_P(BridgeAndHelper, QuorlBinaryAgentsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "OnlyItsHelperHoldsOn" : "BothHoldOn";
                         });

} // namespace
} // namespace quorl
