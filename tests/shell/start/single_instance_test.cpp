#include "shell/start/single_instance.h"
#include "support/stale_socket.h"
#include "support/wait_until.h"

#include <QProcess>
#include <QTemporaryDir>

#include <fstream>
#include <future>
#include <memory>

#include <gtest/gtest.h>
#include <signal.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

TEST(InstanceRequestTest, RoundTripsAndRefusesWhatIsNotARequest)
{
    const InstanceRequest request{{"quorl-native-poc://chat/1", "quorl://install-pattern/x"}, "/home/me/site"};
    EXPECT_EQ(InstanceRequest::decoded(request.encoded()), request);
    EXPECT_EQ(InstanceRequest::decoded(R"({"urls":[]})"), InstanceRequest{});
    for (const char *line : {"", "[]", R"({"urls":[1]})", R"({"urls":[],"project":2})", "{"})
        EXPECT_FALSE(InstanceRequest::decoded(line)) << line;
}

TEST(SingleInstanceTest, ALaterStartHandsItsRequestToTheRunningOne)
{
    QTemporaryDir state;
    const fs::path folder(state.path().toStdString());
    SingleInstance running(folder);
    ASSERT_FALSE(SingleInstance(folder).forward({}));
    ASSERT_TRUE(running.listen());
    std::vector<InstanceRequest> received;
    QObject::connect(&running, &SingleInstance::received, [&](const InstanceRequest &request) {
        received.push_back(request);
    });
    const InstanceRequest request{{"quorl-native-poc://chat/1"}, "/home/me/site"};
    // The later start blocks on its own thread, as a second process would.
    auto forwarded = std::async(std::launch::async, [&] { return SingleInstance(folder).forward(request); });
    ASSERT_TRUE(testing::waitUntil(
        [&] { return forwarded.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(forwarded.get());
    EXPECT_EQ(received, std::vector<InstanceRequest>{request});
}

// The claim of a later start, which must end by itself: one that waits on
// is stopped, so the test ends either way.
InstanceClaim claimThatEnds(SingleInstance &later, const InstanceRequest &request)
{
    auto claimed = std::async(std::launch::async, [&] { return later.claim(request); });
    const bool ended
        = testing::waitUntil([&] { return claimed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    if (!ended)
        later.stopWaiting();
    EXPECT_TRUE(ended) << "the later start waited for the running one";
    return claimed.get();
}

// The running one drops a request longer than it takes; the later start
// took that for no answer and waited for ever, saying the running one was
// busy or stopped.
TEST(SingleInstanceTest, ARequestTooLongForTheRunningOneEndsTheLaterStart)
{
    QTemporaryDir state;
    const fs::path folder(state.path().toStdString());
    SingleInstance running(folder);
    ASSERT_TRUE(running.listen());
    std::vector<InstanceRequest> received;
    QObject::connect(
        &running, &SingleInstance::received, [&](const InstanceRequest &request) { received.push_back(request); });
    const InstanceRequest request{{"quorl://install-pattern/" + std::string(2 << 20, 'a')}, std::nullopt};
    SingleInstance later(folder);
    // Refused, not handed over: the start ends with the sentence shown and
    // a failing status.
    EXPECT_EQ(claimThatEnds(later, request), InstanceClaim::refused);
    EXPECT_EQ(later.issue().toStdString(),
        "This start's links are too long for the running Quorl to take (more than 1048576 bytes); give it "
        "fewer at a time.");
    EXPECT_TRUE(received.empty());
}

// A socket's name holds at most 107 bytes. Under a longer state folder the
// running one could not listen, and every later start waited for it for
// ever, saying it was busy or stopped.
TEST(SingleInstanceTest, AStateFolderTooDeepForASocketIsSaidToEveryStart)
{
    QTemporaryDir state;
    const fs::path folder = fs::path(state.path().toStdString()) / std::string(100, 's');
    fs::create_directories(folder);
    const std::string sentence = "The path of the socket through which a later start reaches the running Quorl, "
        + (folder / SingleInstance::socketName).string()
        + ", is longer than the 107 bytes a socket's name can hold. Set "
          "QUORL_NATIVE_STATE_DIR to a shorter folder to hand links and projects to the "
          "running Quorl.";
    SingleInstance running(folder);
    EXPECT_FALSE(running.listen());
    EXPECT_EQ(running.issue().toStdString(), sentence);

    SingleInstance later(folder);
    EXPECT_EQ(claimThatEnds(later, {{"quorl://x"}, std::nullopt}), InstanceClaim::refused);
    EXPECT_EQ(later.issue().toStdString(), sentence);
}

TEST(SingleInstanceTest, AStaleSocketDoesNotStopAStart)
{
    QTemporaryDir state;
    const fs::path folder(state.path().toStdString());
    const std::string path = (folder / SingleInstance::socketName).string();
    testing::leaveStaleSocket(path);
    ASSERT_TRUE(fs::exists(path));

    SingleInstance start(folder);
    EXPECT_FALSE(start.forward({}));
    EXPECT_TRUE(start.listen()) << start.issue().toStdString();
}

// A file where the state folder should be was said as a folder Quorl could
// not keep to the person alone, "File exists", which sent them to the
// folder's modes.
TEST(SingleInstanceTest, AFileWhereTheStateFolderShouldBeIsNamedAsTheCause)
{
    QTemporaryDir temporary;
    const fs::path file = fs::path(temporary.path().toStdString()) / "state";
    std::ofstream(file) << "x";
    const std::pair<fs::path, std::string> cases[] = {
        {file, "a file stands in its place"},
        {file / "deeper", "the file " + file.string() + " stands where a folder should be"},
    };
    for (const auto &[folder, cause] : cases) {
        SCOPED_TRACE(folder.string());
        SingleInstance start(folder);
        EXPECT_EQ(start.claim({}), InstanceClaim::first);
        EXPECT_EQ(start.issue().toStdString(), "Quorl could not make its folder " + folder.string() + ", because "
                                                   + cause + ": quit Quorl, move that file aside and start Quorl "
                                                   "again.");
    }
}

// Starts of the cut-down application on one state folder, as real
// processes.
class InstanceStarts : public ::testing::Test {
protected:
    QProcess &start(const QString &link)
    {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral(QUORL_INSTANCE_CHILD), {state.path(), link});
        starts.push_back(std::move(process));
        return *starts.back();
    }
    // What the start has printed once it holds `text`, or all it printed
    // when it ended or the wait ran out first.
    static QByteArray outputHolding(QProcess &process, const QByteArray &text, QByteArray &seen,
                                    QProcess::ProcessChannel channel = QProcess::StandardOutput)
    {
        process.setReadChannel(channel);
        // A wait for the process's end may have taken in output already.
        seen += process.readAll();
        while (!seen.contains(text) && process.waitForReadyRead(30000))
            seen += process.readAll();
        return seen;
    }
    static void end(QProcess &process)
    {
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(30000));
    }
    void TearDown() override
    {
        for (const auto &process : starts) {
            ::kill(static_cast<pid_t>(process->processId()), SIGCONT);
            process->kill();
            process->waitForFinished(30000);
        }
    }

    QTemporaryDir state;
    std::vector<std::unique_ptr<QProcess>> starts;
};

TEST_F(InstanceStarts, TwoStartsAtOnceLeaveOneRunningThatGetsTheOthersLink)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        SCOPED_TRACE(attempt);
        QProcess &a = start(QStringLiteral("quorl://a"));
        QProcess &b = start(QStringLiteral("quorl://b"));
        ASSERT_TRUE(a.waitForStarted() && b.waitForStarted());
        // Whichever leaves first handed its link to the other.
        QProcess *left = nullptr;
        QProcess *running = nullptr;
        for (int turn = 0; turn < 600 && !left; ++turn) {
            if (a.waitForFinished(25))
                left = &a, running = &b;
            else if (b.waitForFinished(25))
                left = &b, running = &a;
        }
        ASSERT_TRUE(left) << "neither start handed over";
        EXPECT_EQ(left->exitCode(), 0) << left->readAllStandardError().toStdString();
        EXPECT_EQ(left->readAllStandardOutput(), "handed over\n");
        const QByteArray leftLink = left == &a ? "quorl://a" : "quorl://b";
        QByteArray seen;
        EXPECT_EQ(outputHolding(*running, "received " + leftLink, seen), "running\nreceived " + leftLink + "\n");
        EXPECT_EQ(running->state(), QProcess::Running);
        end(*running);
        EXPECT_EQ(running->exitCode(), 0);
    }
}

TEST_F(InstanceStarts, AStoppedInstanceKeepsALaterStartWaitingAndAGoneOneIsReplaced)
{
    QProcess &first = start(QStringLiteral("quorl://first"));
    QByteArray firstSeen;
    ASSERT_EQ(outputHolding(first, "running\n", firstSeen), "running\n");
    ::kill(static_cast<pid_t>(first.processId()), SIGSTOP);

    QProcess &later = start(QStringLiteral("quorl://later"));
    QByteArray notice;
    outputHolding(later, "waiting for the Quorl already running", notice, QProcess::StandardError);
    ASSERT_TRUE(notice.contains("may be busy or stopped")) << notice.toStdString();
    // The person is told too, with the frozen one's process id.
    QByteArray told;
    const QByteArray sentence = QByteArray::fromStdString(
        "still waiting: " + SingleInstance(state.path().toStdString()).waitingSentence(first.processId()) + "\n");
    EXPECT_EQ(outputHolding(later, "\n", told), sentence);
    EXPECT_TRUE(sentence.contains("as process " + QByteArray::number(first.processId()))) << sentence.toStdString();
    // It neither took over nor removed the stopped one's socket.
    EXPECT_EQ(later.state(), QProcess::Running);
    EXPECT_TRUE(fs::exists(fs::path(state.path().toStdString()) / SingleInstance::socketName));

    // Waiting can be stopped while the frozen one stays frozen.
    QProcess &impatient = start(QStringLiteral("quorl://impatient"));
    QByteArray impatientSeen;
    outputHolding(impatient, "still waiting: ", impatientSeen);
    end(impatient);
    EXPECT_EQ(impatient.exitCode(), 3);
    EXPECT_TRUE(impatient.readAllStandardOutput().endsWith("gave up\n"));

    ::kill(static_cast<pid_t>(first.processId()), SIGCONT);
    ASSERT_TRUE(later.waitForFinished(30000));
    EXPECT_EQ(later.readAllStandardOutput(), "handed over\n");
    // What the start that stopped waiting had sent is already on the way
    // and may still arrive.
    EXPECT_TRUE(outputHolding(first, "received quorl://later", firstSeen).startsWith("running\n"));
    EXPECT_TRUE(firstSeen.contains("received quorl://later\n")) << firstSeen.toStdString();

    // One that dies without a word leaves its socket; the next start holds
    // the freed lock, replaces the socket and runs.
    first.kill();
    ASSERT_TRUE(first.waitForFinished(30000));
    QProcess &next = start(QStringLiteral("quorl://next"));
    QByteArray nextSeen;
    EXPECT_EQ(outputHolding(next, "running\n", nextSeen), "running\n");
    QProcess &last = start(QStringLiteral("quorl://last"));
    ASSERT_TRUE(last.waitForFinished(30000));
    EXPECT_EQ(last.readAllStandardOutput(), "handed over\n");
    EXPECT_EQ(outputHolding(next, "received quorl://last", nextSeen), "running\nreceived quorl://last\n");
}

} // namespace
} // namespace quorl
