#include "core/processes/cancellation_token.h"
#include "core/quorl_error.h"
#include "platform/browsers/browser_opener.h"
#include "registry/registry_browser_login.h"
#include "registry/registry_configuration.h"
#include "registry/registry_pkce.h"
#include "support/failure_of.h"
#include "support/manual_clock.h"
#include "support/refused_opening.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <gtest/gtest.h>

namespace quorl {
namespace {

class LoginBrowserDesktop final : public BrowserDesktop {
public:
    void openWithDefault(const QUrl &link, QObject &caller, DesktopOpenFailed failed) override
    {
        opened.push_back(link);
        if (!opens)
            testing::refuseOpening(caller, std::move(failed));
    }
    void alert(const BrowserOpenFailure &) override {}

    bool opens = true;
    std::vector<QUrl> opened;
};

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.serverPort();
}

// What the listener sends back for the bytes, once it closes the connection.
QByteArray exchangeWithLogin(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    if (!socket.waitForConnected(5000))
        return "not connected";
    socket.write(request);
    QByteArray reply;
    testing::waitUntil([&] {
        reply += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    return reply + socket.readAll();
}

const QByteArray signedInReply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nCache-Control: "
                                 "no-store\r\nConnection: close\r\nContent-Length: 35\r\n\r\n"
                                 "Signed in. You can return to Quorl.";
const QByteArray refusedReply = "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\nCache-Control: "
                                "no-store\r\nConnection: close\r\nContent-Length: 75\r\n\r\n"
                                "This sign-in callback could not be verified. Return to Quorl and try again.";

class RegistryBrowserLoginTest : public ::testing::Test {
protected:
    RegistryBrowserLoginTest()
    {
        proof.verifier = "verifier";
        proof.state = "right-state";
    }

    QCoro::Task<std::string> begin() { return login.start(configuration, proof, "https://sign-in.example.org"); }

    QByteArray callback(const QByteArray &target) { return exchangeWithLogin(port, "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n"); }

    testing::ManualClock clock;
    LoginBrowserDesktop desktop;
    quint16 port = freeLoopbackPort();
    RegistryBrowserLogin login{clock, desktop, port};
    RegistryConfiguration configuration{"sign-in.example.org", "client", "audience", "https://registry.example.org",
                                        "http://localhost:3000/callback", std::nullopt};
    RegistryPKCE proof;
};

TEST_F(RegistryBrowserLoginTest, OnlyTheRightCallbackEndsTheAttemptWithItsCode)
{
    auto attempt = begin();
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened.front().host().toStdString(), "sign-in.example.org");
    EXPECT_EQ(callback("/favicon.ico"), refusedReply);
    EXPECT_EQ(callback("/callback?code=c1&state=earlier-state"), refusedReply);
    EXPECT_EQ(callback("/callback?code=c1&state=right-state&state=right-state"), refusedReply);
    EXPECT_TRUE(login.isListening());
    EXPECT_EQ(callback("/callback?code=c1&state=right-state"), signedInReply);
    EXPECT_EQ(testing::runTask(std::move(attempt)), "c1");
    EXPECT_FALSE(login.isListening());
    EXPECT_EQ(callback("/callback?code=c1&state=right-state"), "not connected");
}

TEST_F(RegistryBrowserLoginTest, ARefusalWithTheRightStateEndsTheAttemptWithItsSentence)
{
    auto attempt = begin();
    EXPECT_EQ(callback("/callback?state=right-state&error=access_denied"), refusedReply);
    EXPECT_EQ(testing::failureOf([&] { (void)testing::runTask(std::move(attempt)); }),
              "Quorl sign-in was declined or cancelled.");
}

TEST_F(RegistryBrowserLoginTest, MalformedRequestsAreClosedWithoutAReply)
{
    auto attempt = begin();
    const QByteArray requests[] = {
        "POST /callback?code=c1&state=right-state HTTP/1.1\r\n\r\n",
        "GET /callback?code=c1&state=right-state HTTP/1.1 extra\r\n\r\n",
        "GET /callback?code=c1&state=right-state\r\n\r\n",
        QByteArray("GET /") + QByteArray(registryLoginHeaderBytes, 'a'),
    };
    for (const QByteArray &request : requests)
        EXPECT_EQ(exchangeWithLogin(port, request), "") << request.left(60).toStdString();

    // Sent in pieces, a request is read on to its blank line.
    QTcpSocket pieces;
    pieces.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    ASSERT_TRUE(pieces.waitForConnected(5000));
    pieces.write("GET /callback?code=c2&st");
    ASSERT_TRUE(pieces.waitForBytesWritten(5000));
    pieces.write("ate=right-state HTTP/1.1\r\n\r\n");
    EXPECT_EQ(testing::runTask(std::move(attempt)), "c2");
}

TEST_F(RegistryBrowserLoginTest, ANinthConnectionIsClosedAtOnce)
{
    auto attempt = begin();
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int index = 0; index < 8; ++index) {
        held.push_back(std::make_unique<QTcpSocket>());
        held.back()->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        ASSERT_TRUE(held.back()->waitForConnected(5000));
    }
    testing::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(callback("/callback?code=c1&state=right-state"), "");
    for (const auto &socket : held)
        EXPECT_EQ(socket->state(), QAbstractSocket::ConnectedState);
    login.cancel();
    EXPECT_THROW((void)testing::runTask(std::move(attempt)), CancellationError);
}

TEST_F(RegistryBrowserLoginTest, TimeLimitTakenPortBrowserAndCancelEndTheAttempt)
{
    auto timedOut = begin();
    clock.advance(std::chrono::seconds(179));
    EXPECT_TRUE(login.isListening());
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(testing::failureOf([&] { (void)testing::runTask(std::move(timedOut)); }),
              "Quorl sign-in timed out. You can try again.");
    EXPECT_FALSE(login.isListening());

    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress(QHostAddress::LocalHost), 0));
    RegistryBrowserLogin taken(clock, desktop, squatter.serverPort());
    desktop.opened.clear();
    EXPECT_EQ(testing::failureOf(
                  [&] { (void)testing::runTask(taken.start(configuration, proof, "https://sign-in.example.org")); }),
              "Cannot receive Quorl sign-in on localhost:3000. Close any service using that port and try again.");
    EXPECT_TRUE(desktop.opened.empty());

    desktop.opens = false;
    RegistryBrowserLogin noBrowser(clock, desktop, freeLoopbackPort());
    EXPECT_EQ(testing::failureOf([&] {
                  (void)testing::runTask(noBrowser.start(configuration, proof, "https://sign-in.example.org"));
              }),
              "Could not open your browser.");
    EXPECT_FALSE(noBrowser.isListening());

    desktop.opens = true;
    RegistryBrowserLogin cancelled(clock, desktop, freeLoopbackPort());
    auto attempt = cancelled.start(configuration, proof, "https://sign-in.example.org");
    cancelled.cancel();
    cancelled.cancel();
    EXPECT_THROW((void)testing::runTask(std::move(attempt)), CancellationError);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(RegistryBrowserLoginAddress, ListensOnTheIPv4LoopbackAtPort3000)
{
    testing::ManualClock clock;
    LoginBrowserDesktop desktop;
    RegistryBrowserLogin login(clock, desktop);
    RegistryPKCE proof{"verifier", "state"};
    const RegistryConfiguration configuration{"sign-in.example.org", "client", "audience",
                                              "https://registry.example.org", "http://localhost:3000/callback",
                                              std::nullopt};
    auto attempt = login.start(configuration, proof);
    if (!login.isListening()) {
        EXPECT_EQ(testing::failureOf([&] { (void)testing::runTask(std::move(attempt)); }),
                  "Cannot receive Quorl sign-in on localhost:3000. Close any service using that port and try again.");
        GTEST_SKIP() << "Port 3000 of 127.0.0.1 is taken on this machine.";
    }
    EXPECT_EQ(login.listeningAddress(), "127.0.0.1:3000");
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened.front().toString().toStdString().rfind("https://sign-in.example.org/authorize?", 0), 0u);
    login.cancel();
    EXPECT_THROW((void)testing::runTask(std::move(attempt)), CancellationError);
}

} // namespace
} // namespace quorl
