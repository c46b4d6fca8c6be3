#include "registry/registry_browser_login.h"

#include "core/processes/cancellation_token.h"
#include "core/quorl_error.h"
#include "core/text/utf8_text.h"
#include "platform/browsers/browser_opener.h"
#include "registry/registry_configuration.h"
#include "registry/registry_pkce.h"

#include <QCoro/QCoroSignal>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

namespace quorl {

namespace {

constexpr auto registryLoginTimeLimit = std::chrono::seconds(180);

QByteArray registryLoginReply(bool signedIn)
{
    const QByteArray body = signedIn ? QByteArray("Signed in. You can return to Quorl.")
                                     : QByteArray("This sign-in callback could not be verified. Return to Quorl and try again.");
    return QByteArray(signedIn ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 400 Bad Request\r\n")
           + "Content-Type: text/plain; charset=utf-8\r\n"
             "Cache-Control: no-store\r\n"
             "Connection: close\r\n"
             "Content-Length: "
           + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Only a callback that carries this attempt's state, once, ends it; any
// other request is answered and the attempt keeps waiting.
bool endsRegistryLogin(const std::string &target, const RegistryPKCE &proof)
{
    const QUrl url(QStringLiteral("http://localhost:3000") + QString::fromStdString(target), QUrl::StrictMode);
    if (!url.isValid() || url.path(QUrl::FullyEncoded) != QLatin1String("/callback"))
        return false;
    const QStringList states = QUrlQuery(url).allQueryItemValues(QStringLiteral("state"), QUrl::FullyDecoded);
    return states.size() == 1 && states.front().toStdString() == proof.state;
}

} // namespace

RegistryBrowserLogin::RegistryBrowserLogin(Clock &clock, BrowserDesktop &desktop, quint16 port)
    : m_clock(clock), m_desktop(desktop), m_port(port)
{
}

RegistryBrowserLogin::~RegistryBrowserLogin()
{
    for (const QPointer<QTcpSocket> &connection : m_connections)
        if (connection)
            connection->abort();
}

bool RegistryBrowserLogin::isListening() const
{
    return m_listener && m_listener->isListening();
}

std::string RegistryBrowserLogin::listeningAddress() const
{
    if (!isListening())
        return {};
    return m_listener->serverAddress().toString().toStdString() + ":" + std::to_string(m_listener->serverPort());
}

QCoro::Task<std::string> RegistryBrowserLogin::start(const RegistryConfiguration &configuration,
                                                     const RegistryPKCE &proof)
{
    return start(configuration, proof, "https://" + configuration.domain);
}

QCoro::Task<std::string> RegistryBrowserLogin::start(const RegistryConfiguration &configuration,
                                                     const RegistryPKCE &proof, std::string signInBase)
{
    return authorizationCode(this, configuration, proof, std::move(signInBase));
}

QCoro::Task<std::string> RegistryBrowserLogin::authorizationCode(QPointer<RegistryBrowserLogin> self,
                                                                 RegistryConfiguration configuration,
                                                                 RegistryPKCE proof, std::string signInBase)
{
    self->begin(configuration, proof, signInBase);
    if (self->m_waiting)
        co_await qCoro(self.data(), &RegistryBrowserLogin::ended);
    if (!self)
        throw CancellationError();
    if (self->m_error)
        std::rethrow_exception(self->m_error);
    co_return std::string(*self->m_code);
}

void RegistryBrowserLogin::begin(const RegistryConfiguration &configuration, const RegistryPKCE &proof,
                                 const std::string &signInBase)
{
    m_waiting = true;
    m_listener = new QTcpServer(this);
    m_listener->setMaxPendingConnections(int(registryLoginConnections));
    connect(m_listener, &QTcpServer::newConnection, this, [this, proof] {
        while (m_listener && m_listener->hasPendingConnections())
            receive(m_listener->nextPendingConnection(), proof);
    });
    m_timeout = m_clock.scheduleThroughSleep(registryLoginTimeLimit, [self = QPointer<RegistryBrowserLogin>(this)] {
        if (self)
            self->finish(std::make_exception_ptr(QuorlError("Quorl sign-in timed out. You can try again.")));
    });
    if (!m_listener->listen(QHostAddress(QHostAddress::LocalHost), m_port)) {
        finish(std::make_exception_ptr(QuorlError(
            "Cannot receive Quorl sign-in on localhost:3000. Close any service using that port and try again.")));
        return;
    }
    try {
        const std::string address = proof.authorize(configuration, signInBase);
        // The desktop answers later, and only while the sign-in lives; a
        // sign-in that ended meanwhile stays ended.
        m_desktop.openWithDefault(QUrl(QString::fromStdString(address), QUrl::StrictMode), *this,
                                  [this](const std::string &) {
                                      if (m_waiting)
                                          finish(std::make_exception_ptr(QuorlError("Could not open your browser.")));
                                  });
    } catch (...) {
        finish(std::current_exception());
    }
}

void RegistryBrowserLogin::receive(QTcpSocket *connection, const RegistryPKCE &proof)
{
    if (!m_waiting || m_connections.size() >= registryLoginConnections) {
        connection->abort();
        connection->deleteLater();
        return;
    }
    connection->setParent(this);
    m_connections.emplace_back(connection);
    connection->setReadBufferSize(registryLoginHeaderBytes + 1);
    connect(connection, &QTcpSocket::readyRead, this, [this, connection, proof] { receiveHeader(connection, proof); });
    connect(connection, &QTcpSocket::disconnected, connection, [connection] {
        // A peer that leaves before its blank line gets nothing.
        connection->close();
    });
}

void RegistryBrowserLogin::receiveHeader(QTcpSocket *connection, const RegistryPKCE &proof)
{
    if (!m_waiting) {
        connection->abort();
        return;
    }
    QByteArray gathered = connection->property("gathered").toByteArray() + connection->readAll();
    connection->setProperty("gathered", gathered);
    if (gathered.size() > registryLoginHeaderBytes) {
        connection->abort();
        return;
    }
    const qsizetype headerEnd = gathered.indexOf("\r\n\r\n");
    if (headerEnd < 0 || !isValidUTF8(std::string_view(gathered.constData(), std::size_t(gathered.size()))))
        return;
    disconnect(connection, &QTcpSocket::readyRead, this, nullptr);
    const QString requestLine = QString::fromUtf8(gathered.left(gathered.indexOf("\r\n")));
    const QStringList words = requestLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() != 3 || words.front() != QLatin1String("GET")) {
        connection->abort();
        return;
    }
    const std::string target = words.at(1).toStdString();
    std::exception_ptr error;
    std::string code;
    try {
        code = proof.code(target);
    } catch (...) {
        error = std::current_exception();
    }
    connection->write(registryLoginReply(!error));
    connect(connection, &QTcpSocket::bytesWritten, connection, [connection] {
        if (connection->bytesToWrite() == 0)
            connection->disconnectFromHost();
    });
    std::erase_if(m_connections, [connection](const QPointer<QTcpSocket> &held) { return held == connection; });
    if (endsRegistryLogin(target, proof))
        finish(error, code);
}

void RegistryBrowserLogin::finish(std::exception_ptr error, std::string code)
{
    const bool resume = std::exchange(m_waiting, false);
    m_timeout.cancel();
    if (m_listener) {
        m_listener->close();
        m_listener->deleteLater();
        m_listener = nullptr;
    }
    for (const QPointer<QTcpSocket> &connection : m_connections)
        if (connection)
            connection->abort();
    m_connections.clear();
    if (!resume)
        return;
    m_error = error;
    m_code = std::move(code);
    Q_EMIT ended();
}

void RegistryBrowserLogin::cancel()
{
    for (const QPointer<QTcpSocket> &connection : m_connections)
        if (connection)
            connection->abort();
    m_connections.clear();
    finish(std::make_exception_ptr(CancellationError()));
}

} // namespace quorl
