#include "shell/start/single_instance.h"

#include "core/files/folder_modes.h"
#include "core/files/private_folder_problem.h"
#include "core/json/json_value.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorl {

namespace {

constexpr int connectTimeout = 2000;
// A live instance may be busy or stopped; the later start waits for it in
// slices so that it can say why it is still there, and keep the window that
// says so answering.
constexpr int replySlice = 100;
constexpr std::int64_t waitingNotice = 3000;
// Between tries while the holder of the lock is not listening yet.
constexpr auto retryPause = std::chrono::milliseconds(100);
constexpr qint64 requestLimit = 1 << 20;
// The bytes of a local socket's path, its closing NUL left out.
constexpr std::size_t socketNameLimit = sizeof(sockaddr_un::sun_path) - 1;

std::int64_t monotonicMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::string InstanceRequest::encoded() const
{
    JSONValue links = JSONValue::makeArray();
    for (const std::string &url : urls)
        links.append(JSONValue(url));
    JSONValue value = JSONValue::makeObject({{"urls", links}});
    if (project)
        value.set("project", JSONValue(*project));
    return value.encode();
}

std::optional<InstanceRequest> InstanceRequest::decoded(const std::string &line)
{
    try {
        const JSONValue value = JSONValue::decode(line);
        if (!value.isObject())
            return std::nullopt;
        InstanceRequest request;
        for (const JSONValue &url : value["urls"].array()) {
            const auto text = url.string();
            if (!text)
                return std::nullopt;
            request.urls.push_back(*text);
        }
        if (!value["project"].isNull()) {
            request.project = value["project"].string();
            if (!request.project)
                return std::nullopt;
        }
        return request;
    } catch (...) {
        return std::nullopt;
    }
}

SingleInstance::SingleInstance(const std::filesystem::path &stateDirectory, QObject *parent)
    : QObject(parent), m_stateDirectory(stateDirectory),
      m_path(QString::fromStdString((stateDirectory / socketName).string()))
{
}

SingleInstance::~SingleInstance()
{
    if (m_lock >= 0)
        ::close(m_lock);
}

SingleInstance::Lock SingleInstance::lock()
{
    if (m_lock >= 0)
        return Lock::held;
    // What Quorl keeps (the record, drafts, settings, logs) is its owner's
    // alone; a folder an older build made open to others is closed here.
    try {
        makePrivateFolder(m_stateDirectory);
    } catch (const std::filesystem::filesystem_error &error) {
        m_issue = QString::fromStdString(privateFolderProblem(m_stateDirectory, error));
        return Lock::unavailable;
    }
    const std::string file = (m_stateDirectory / lockName).string();
    // Close-on-exec: an agent or service started later must not inherit the
    // lock and keep it after this instance has gone.
    const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        m_issue = QString::fromStdString("Quorl could not open " + file + ": " + std::strerror(errno) + ".");
        return Lock::unavailable;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        ::close(descriptor);
        if (reason == EWOULDBLOCK)
            return Lock::busy;
        m_issue = QString::fromStdString("Quorl could not lock " + file + ": " + std::strerror(reason) + ".");
        return Lock::unavailable;
    }
    m_lock = descriptor;
    // A later start that finds this one frozen names it by this id.
    const std::string id = std::to_string(::getpid()) + "\n";
    if (::ftruncate(descriptor, 0) != 0 || ::pwrite(descriptor, id.data(), id.size(), 0) < 0)
        std::fprintf(stderr, "quorl: could not write this start's process id into %s: %s.\n", file.c_str(),
                     std::strerror(errno));
    return Lock::held;
}

bool SingleInstance::socketNameFits() const
{
    return (m_stateDirectory / socketName).string().size() <= socketNameLimit;
}

void SingleInstance::sayTooLongForASocket()
{
    const std::filesystem::path socket = m_stateDirectory / socketName;
    m_issue = QString::fromStdString("The path of the socket through which a later start reaches the running Quorl, "
                                     + socket.string() + ", is longer than the " + std::to_string(socketNameLimit)
                                     + " bytes a socket's name can hold. Set QUORL_NATIVE_STATE_DIR to a shorter "
                                       "folder to hand links and projects to the running Quorl.");
}

InstanceClaim SingleInstance::claim(const InstanceRequest &request)
{
    m_waitingSince = monotonicMilliseconds();
    m_saidWaiting = false;
    m_stopped = false;
    // The running one drops a longer request unanswered, which would keep
    // this start waiting for it for ever.
    const bool tooLong = qint64(request.encoded().size()) > requestLimit;
    for (;;) {
        switch (lock()) {
            case Lock::held:
                return InstanceClaim::first;
            case Lock::unavailable:
                std::fprintf(stderr, "quorl: %s Later starts may run beside this one.\n", qPrintable(m_issue));
                return InstanceClaim::first;
            case Lock::busy:
                break;
        }
        // No later start could ever reach the running one.
        if (!socketNameFits()) {
            sayTooLongForASocket();
            return InstanceClaim::refused;
        }
        if (tooLong) {
            m_issue = QStringLiteral("This start's links are too long for the running Quorl to take (more than %1 "
                                     "bytes); give it fewer at a time.")
                          .arg(requestLimit);
            return InstanceClaim::refused;
        }
        if (forward(request))
            return InstanceClaim::handedOver;
        if (m_stopped)
            return InstanceClaim::gaveUp;
        // The holder is not listening yet, or it has just ended and its lock
        // is about to be free.
        noteWaiting();
        std::this_thread::sleep_for(retryPause);
    }
}

std::optional<long> SingleInstance::holder() const
{
    std::ifstream file(m_stateDirectory / lockName);
    long id = 0;
    if (file >> id && id > 0)
        return id;
    return std::nullopt;
}

std::string SingleInstance::waitingSentence(std::optional<long> holder) const
{
    const std::string process = holder ? " as process " + std::to_string(*holder) : std::string();
    return "Quorl is already running on the state folder " + m_stateDirectory.string() + process
           + " and does not answer, so this start is waiting for it. If it stays frozen, end that process and start "
             "Quorl again.";
}

void SingleInstance::noteWaiting()
{
    if (m_saidWaiting) {
        QCoreApplication::processEvents();
        return;
    }
    if (monotonicMilliseconds() - m_waitingSince < waitingNotice)
        return;
    m_saidWaiting = true;
    std::fprintf(stderr,
                 "quorl: waiting for the Quorl already running on %s to take this start's request; it may be busy or "
                 "stopped.\n",
                 m_stateDirectory.c_str());
    if (stillWaiting)
        stillWaiting(waitingSentence(holder()));
}

bool SingleInstance::forward(const InstanceRequest &request)
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(connectTimeout))
        return false;
    socket.write(QByteArray::fromStdString(request.encoded()) + '\n');
    if (!socket.waitForBytesWritten(connectTimeout))
        return false;
    while (!socket.canReadLine()) {
        if (socket.waitForReadyRead(replySlice))
            continue;
        if (socket.state() != QLocalSocket::ConnectedState || m_stopped)
            return false;
        noteWaiting();
    }
    const QByteArray answer = socket.readLine().trimmed();
    if (answer != "ok")
        std::fprintf(stderr, "quorl: the running Quorl refused this start's request.\n");
    return true;
}

bool SingleInstance::listen()
{
    const Lock held = lock();
    if (held == Lock::busy) {
        m_issue = QStringLiteral("Another Quorl holds this state folder.");
        return false;
    }
    if (!socketNameFits()) {
        sayTooLongForASocket();
        return false;
    }
    // Holding the lock, a socket left here belongs to an instance that has
    // gone; without a lock file nothing says so, and the socket is kept.
    if (held == Lock::held)
        QLocalServer::removeServer(m_path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        m_issue = m_server->errorString();
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > requestLimit)
                    socket->disconnectFromServer();
                return;
            }
            const auto request = InstanceRequest::decoded(socket->readLine().toStdString());
            socket->write(request ? "ok\n" : "refused\n");
            socket->flush();
            socket->disconnectFromServer();
            if (request)
                Q_EMIT received(*request);
        });
    }
}

} // namespace quorl
