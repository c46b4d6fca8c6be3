#pragma once

#include <QByteArray>
#include <QSslConfiguration>

#include <QCoro/QCoroTask>

#include <exception>
#include <string>

class QNetworkAccessManager;
class QNetworkRequest;

namespace quorl {

class JSONValue;

// A registry answer outside 200-299. Keeps its status so callers can tell
// a refusal (400-499) from an open outcome; its sentence is fixed by it.
class RegistryHTTPError : public std::exception {
public:
    explicit RegistryHTTPError(int status);

    int status() const noexcept { return m_status; }
    const std::string &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_message.c_str(); }

private:
    int m_status;
    std::string m_message;
};

// One prepared request to the registry, the sign-in server or the feedback
// service, and its answer as JSON. Every transport shares one process-wide
// session that follows no redirect (a 3xx is the final answer), keeps no
// cookies and caches nothing. Nothing is ever retried.
class RegistryHTTP {
public:
    // Production: the shared session, trusting the system's certificates.
    RegistryHTTP();
    // Tests: their own session and the certificate authority it trusts.
    RegistryHTTP(QNetworkAccessManager &session, QSslConfiguration trust);

    static QNetworkAccessManager &sharedSession();

    // Sends the request as built and decodes the whole body as JSON.
    // Throws QuorlError for a transport failure, no HTTP answer or an
    // oversized body, RegistryHTTPError for a status outside 200-299, and
    // the JSON reader's failure for a body that is not JSON.
    QCoro::Task<JSONValue> send(QNetworkRequest request, QByteArray method, QByteArray body = {}) const;

private:
    QNetworkAccessManager *m_session;
    QSslConfiguration m_trust;
};

// The longest body a registry answer may have: 8 MiB.
inline constexpr qint64 largestRegistryAnswerBytes = 8'388'608;

} // namespace quorl
