#include "real_peers/real_peer_fixture.h"

#include "core/conversations/subscription_policy.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quorl::testing {
namespace {

bool isExecutableFile(const fs::path &path)
{
    std::error_code error;
    return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> onSearchPath(const std::string &name)
{
    const QString found = QStandardPaths::findExecutable(QString::fromStdString(name));
    if (found.isEmpty())
        return std::nullopt;
    return found.toStdString();
}

// The folder scripts/setup installs the pinned programs into: named after
// the lock file's digest, so a changed lock never meets an old install.
fs::path peersFolder()
{
    QFile lock(QStringLiteral(QUORL_REAL_PEERS_LOCK));
    if (!lock.open(QIODevice::ReadOnly))
        return {};
    const QByteArray digest = QCryptographicHash::hash(lock.readAll(), QCryptographicHash::Sha256).toHex();
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    fs::path cache = system.value(QStringLiteral("XDG_CACHE_HOME")).toStdString();
    if (cache.empty())
        cache = fs::path(system.value(QStringLiteral("HOME")).toStdString()) / ".cache";
    return cache / "quorl" / "real-peers" / digest.left(16).toStdString();
}

// Why the tests may not start the agents: they run only where nothing the
// agents start can reach another machine.
std::string networkRefusal()
{
    if (const char *refused = std::getenv("QUORL_NETWORK_REFUSED"))
        return refused;
    if (const char *isolated = std::getenv("QUORL_NETWORK_ISOLATED"); !isolated || std::string_view(isolated) != "1")
        return "The real-peer tests run only in a network namespace of their own; run them through ctest, which "
               "starts them with isolated_network.";
    return {};
}

RealPeers findPeers()
{
    RealPeers peers;
    if (const std::string refusal = networkRefusal(); !refusal.empty()) {
        peers.codexMissing = refusal;
        peers.claudeMissing = refusal;
        return peers;
    }
    peers.node = onSearchPath("node");
    const fs::path folder = peersFolder();
    const fs::path codex = folder / "node_modules" / ".bin" / "codex";
    if (!fs::exists(folder / "installed") || !isExecutableFile(codex))
        peers.codexMissing = "The Codex command line is not installed in " + folder.string() +
                             "; run scripts/setup with the npm registry reachable.";
    else if (!peers.node)
        peers.codexMissing = "node is not on the search path, and the Codex command line needs it.";
    else
        peers.codex = codex.string();

    const fs::path bridge = QUORL_CLAUDE_BRIDGE_DIR;
    peers.bridgeScript = (bridge / "bridge.mjs").string();
    if (!peers.node)
        peers.claudeMissing = "node is not on the search path.";
    else if (!fs::exists(bridge / "node_modules" / "@anthropic-ai" / "claude-agent-sdk"))
        peers.claudeMissing = "The Claude agent SDK is not installed next to the bridge; run scripts/setup.";
    return peers;
}

// A socket bound to a loopback port that never listens: the port stays
// ours and every connection to it is refused at once.
int refusingSocket(int &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ADD_FAILURE() << "No loopback port could be reserved.";
        return fd;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// A process that ends while it is read leaves its file empty, rather than
// failing the read.
std::string processFile(const QString &pid, const char *name)
{
    QFile file(QStringLiteral("/proc/") + pid + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

} // namespace

const RealPeers &RealPeers::installed()
{
    static const RealPeers peers = findPeers();
    return peers;
}

RealPeerTest::RealPeerTest()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    m_home = fs::path(QUORL_REAL_PEERS_WORK_DIR) / (std::string(test->test_suite_name()) + "." + test->name());
    fs::remove_all(m_home);
    fs::create_directories(codexHome());
    fs::create_directories(claudeConfig());
    fs::create_directories(m_home / "project");
    m_refusingSocket = refusingSocket(m_refusingPort);
}

RealPeerTest::~RealPeerTest()
{
    if (connection)
        connection->close();
    connection.reset();
    if (m_refusingSocket >= 0)
        ::close(m_refusingSocket);
}

RPCConnection::Environment RealPeerTest::environment() const
{
    RPCConnection::Environment environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString &name : system.keys())
        environment[name.toStdString()] = system.value(name).toStdString();
    environment = SubscriptionPolicy::environment(std::move(environment));
    for (const char *name : {"CODEX_HOME", "CLAUDE_CONFIG_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                             "XDG_CACHE_HOME", "NO_PROXY", "no_proxy"})
        environment.erase(name);
    environment["HOME"] = m_home.string();
    environment["CODEX_HOME"] = codexHome().string();
    environment["CLAUDE_CONFIG_DIR"] = claudeConfig().string();
    const std::string proxy = "http://127.0.0.1:" + std::to_string(m_refusingPort);
    for (const char *name : {"HTTPS_PROXY", "HTTP_PROXY", "ALL_PROXY", "https_proxy", "http_proxy", "all_proxy"})
        environment[name] = proxy;
    // The switches the two programs offer against updating themselves and
    // reporting home.
    for (const char *name : {"DISABLE_AUTOUPDATER", "DISABLE_TELEMETRY", "DISABLE_ERROR_REPORTING",
                             "CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "CODEX_NON_INTERACTIVE"})
        environment[name] = "1";
    return environment;
}

void RealPeerTest::writeMadeUpClaudeSignIn() const
{
    const auto expires = std::chrono::duration_cast<std::chrono::milliseconds>(
        (std::chrono::system_clock::now() + std::chrono::hours(24 * 30)).time_since_epoch());
    const JSONValue credentials = JSONValue::makeObject(
        {{"claudeAiOauth", JSONValue::makeObject({{"accessToken", "made-up-access-token"},
                                                  {"refreshToken", "made-up-refresh-token"},
                                                  {"expiresAt", static_cast<double>(expires.count())},
                                                  {"scopes", JSONValue::makeArray({"user:inference", "user:profile"})},
                                                  {"subscriptionType", "max"}})}});
    std::ofstream(claudeConfig() / ".credentials.json") << credentials.encode();
}

void RealPeerTest::writeCodexSettings() const
{
    std::ofstream(codexHome() / "config.toml") << "check_for_update_on_startup = false\n"
                                                  "[analytics]\nenabled = false\n";
}

void RealPeerTest::writeMadeUpCodexSignIn() const
{
    const auto part = [](const JSONValue &value) {
        return QByteArray::fromStdString(value.encode())
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
            .toStdString();
    };
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    // The identity token names no ChatGPT workspace: for a named one Codex
    // first looks its routing up on the network, and "account/read" fails.
    const JSONValue claims = JSONValue::makeObject(
        {{"email", "someone@example.com"},
         {"iat", static_cast<double>(now.count())},
         {"exp", static_cast<double>(now.count() + 30 * 24 * 3600)},
         {"https://api.openai.com/auth", JSONValue::makeObject({{"chatgpt_plan_type", "pro"}})}});
    const std::string token = part(JSONValue::makeObject({{"alg", "none"}, {"typ", "JWT"}})) + "." + part(claims) + ".bWFkZS11cA";
    // A fresh refresh time keeps Codex from renewing the tokens first.
    const JSONValue auth = JSONValue::makeObject(
        {{"tokens", JSONValue::makeObject(
                        {{"id_token", token}, {"access_token", token}, {"refresh_token", "made-up-refresh-token"}})},
         {"last_refresh", QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()}});
    std::ofstream(codexHome() / "auth.json") << auth.encode();
}

std::vector<RealPeerTest::Child> RealPeerTest::children() const
{
    return childrenOf(::getpid());
}

std::vector<pid_t> RealPeerTest::stillRunning(const std::vector<pid_t> &pids)
{
    std::vector<pid_t> running;
    for (pid_t pid : pids) {
        const std::string line = processFile(QString::number(pid), "stat");
        const auto closing = line.rfind(')');
        if (closing != std::string::npos && line.compare(closing + 1, 3, " Z ") != 0)
            running.push_back(pid);
    }
    return running;
}

std::vector<RealPeerTest::Child> RealPeerTest::childrenOf(pid_t parentPid)
{
    const std::string parent = std::to_string(parentPid);
    std::vector<Child> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (!numeric)
            continue;
        // The parent is the fourth field of the status line, after the
        // command name in parentheses.
        const std::string line = processFile(entry, "stat");
        const auto closing = line.rfind(')');
        if (closing == std::string::npos)
            continue;
        std::istringstream fields(line.substr(closing + 1));
        std::string state, parentID;
        fields >> state >> parentID;
        // A child that ended and was not yet waited for runs nothing.
        if (parentID != parent || state == "Z")
            continue;
        Child child{pid, {}};
        std::istringstream cmdline(processFile(entry, "cmdline"));
        std::string word;
        while (std::getline(cmdline, word, '\0'))
            child.command += (child.command.empty() ? "" : " ") + word;
        found.push_back(std::move(child));
    }
    return found;
}

std::optional<pid_t> RealPeerTest::childProcess(const std::string &argument) const
{
    for (const Child &child : children())
        if (child.command.find(argument) != std::string::npos)
            return child.pid;
    return std::nullopt;
}

void RealPeerTest::start(const std::string &executable, const std::vector<std::string> &arguments)
{
    connection = std::make_unique<RPCProcess>(SystemClock::shared());
    connection->setOnMessage([this](const JSONValue &message) { messages.push_back(message); });
    connection->setOnExit([this](const std::string &reason) { exits.push_back(reason); });
    connection->start(executable, arguments, environment());
}

JSONValue RealPeerTest::call(const std::string &method, const JSONValue &params)
{
    return runTask(connection->request(method, params));
}

JSONValue RealPeerTest::awaitMessage(const std::string &what, const std::function<bool(const JSONValue &)> &matches,
                                     std::chrono::milliseconds timeout)
{
    std::optional<JSONValue> found;
    const auto seen = [&] {
        for (const JSONValue &message : messages)
            if (matches(message)) {
                found = message;
                return true;
            }
        return !exits.empty();
    };
    if (!waitUntil(seen, timeout) || !found) {
        ADD_FAILURE() << "No " << what << " came within " << timeout.count() << " ms"
                      << (exits.empty() ? std::string() : "; the child exited: " + exits.front());
        return nullptr;
    }
    return *found;
}

JSONValue RealPeerTest::awaitMessage(const std::string &method, std::chrono::milliseconds timeout)
{
    return awaitMessage("\"" + method + "\"", [&](const JSONValue &message) { return message["method"].string() == method; },
                        timeout);
}

} // namespace quorl::testing
