#include "registry/registry_http.h"

#include "core/json/json_value.h"
#include "core/quorl_error.h"
#include "registry/registry_wait.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace quorl {

namespace {

// The whole request, from sending to the last byte.
constexpr int registryRequestMilliseconds = 60'000;
// The longest wait without a byte arriving.
constexpr int registryIdleMilliseconds = 30'000;

// A jar that never keeps or hands out a cookie.
class RegistryRefusingCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

std::string registryStatusSentence(int status)
{
    switch (status) {
    case 401: return "Your Quorl sign-in has expired. Sign in again.";
    case 403: return "This account cannot perform that action. Private patterns may require a paid account.";
    case 404: return "This pattern is unavailable, private or no longer in the registry.";
    case 409: return "The registry has changed. Review the latest version before publishing.";
    case 429: return "The registry is busy. Wait a moment and try again.";
    default:
        return "The registry request failed (HTTP " + std::to_string(status) + "). No automatic retry was made.";
    }
}

std::string registryTransportSentence(const QNetworkReply &reply)
{
    // Only the two time limits abort a reply that is still held, and Qt
    // words that as "Operation canceled", as if the person had cancelled.
    if (reply.error() == QNetworkReply::OperationCanceledError)
        return "The registry did not finish its answer in time. No automatic retry was made.";
    return "The registry could not be reached (" + reply.errorString().toStdString() + ").";
}

} // namespace

RegistryHTTPError::RegistryHTTPError(int status) : m_status(status), m_message(registryStatusSentence(status)) {}

RegistryHTTP::RegistryHTTP() : m_session(&sharedSession()), m_trust(QSslConfiguration::defaultConfiguration()) {}

RegistryHTTP::RegistryHTTP(QNetworkAccessManager &session, QSslConfiguration trust)
    : m_session(&session), m_trust(std::move(trust))
{
}

QNetworkAccessManager &RegistryHTTP::sharedSession()
{
    // Made on first use and kept to the end of the process.
    static QNetworkAccessManager *session = [] {
        auto *manager = new QNetworkAccessManager;
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        manager->setCookieJar(new RegistryRefusingCookieJar(manager));
        manager->setCache(nullptr);
        manager->setTransferTimeout(registryIdleMilliseconds);
        return manager;
    }();
    return *session;
}

QCoro::Task<JSONValue> RegistryHTTP::send(QNetworkRequest request, QByteArray method, QByteArray body) const
{
    request.setSslConfiguration(m_trust);
    if (request.transferTimeout() == 0)
        request.setTransferTimeout(registryIdleMilliseconds);
    // The session's own policy, whatever session the tests hand in.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QPointer<QNetworkReply> reply = m_session->sendCustomRequest(request, method, body);
    bool oversized = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&oversized, reply](qint64 received, qint64) {
        if (received > largestRegistryAnswerBytes && reply) {
            oversized = true;
            reply->abort();
        }
    });
    // A refusal's body is never read, whatever its length: the status is
    // the whole answer.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        if (!reply)
            return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
            reply->abort();
    });
    QTimer wholeRequest;
    wholeRequest.setSingleShot(true);
    QObject::connect(&wholeRequest, &QTimer::timeout, reply, [reply] {
        if (reply)
            reply->abort();
    });
    wholeRequest.start(registryRequestMilliseconds);
    // Also a reply that goes away unfinished, with its session, ends the
    // wait, so no caller is left waiting for ever.
    RegistryWait replyEnd;
    QObject::connect(reply, &QNetworkReply::finished, &replyEnd, [&replyEnd] { replyEnd.succeed(); });
    QObject::connect(reply, &QObject::destroyed, &replyEnd, [&replyEnd] { replyEnd.succeed(); });
    if (!reply->isFinished())
        co_await replyEnd.wait();
    wholeRequest.stop();
    if (!reply)
        throw QuorlError("The registry request was abandoned before it was answered.");
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(reply.data(),
                                                                         [](QNetworkReply *r) { r->deleteLater(); });
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        throw RegistryHTTPError(status.toInt());
    if (oversized)
        throw QuorlError("The registry response exceeds the supported size.");
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            throw QuorlError(registryTransportSentence(*reply));
        throw QuorlError("The registry returned no HTTP response.");
    }
    if (reply->error() != QNetworkReply::NoError)
        throw QuorlError(registryTransportSentence(*reply));
    const QByteArray answer = reply->readAll();
    if (answer.size() > largestRegistryAnswerBytes)
        throw QuorlError("The registry response exceeds the supported size.");
    co_return JSONValue::decode(std::string_view(answer.constData(), std::size_t(answer.size())));
}

} // namespace quorl
