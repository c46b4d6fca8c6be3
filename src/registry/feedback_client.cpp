#include "registry/feedback_client.h"

#include "core/json/decoding_error.h"
#include "core/json/json_value.h"
#include "registry/registry_request.h"

#include <cctype>

#include <sys/utsname.h>

namespace quorl {

namespace {

std::optional<std::string> feedbackOptionalText(const JSONValue &object, const char *key, const std::string &path)
{
    const JSONValue &member = object[key];
    if (member.isNull())
        return std::nullopt;
    return decodeString(member, codingPathAppending(path, key));
}

// The service's writer escapes every "/"; compact JSON holds one only
// inside a string, so each found is a character of a key or a value.
QByteArray feedbackBody(const JSONValue &value)
{
    const std::string text = value.encode();
    QByteArray body;
    body.reserve(qsizetype(text.size()));
    for (const char character : text) {
        if (character == '/')
            body += '\\';
        body += character;
    }
    return body;
}

} // namespace

std::string_view FeedbackSubmission::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::bug:
        return "bug";
    case Kind::feature:
        return "feature";
    case Kind::other:
        break;
    }
    return "other";
}

FeedbackSubmission::Kind FeedbackSubmission::kind(std::string_view raw, const std::string &path)
{
    for (const Kind candidate : allKinds)
        if (rawValue(candidate) == raw)
            return candidate;
    throw DecodingError(DecodingError::Kind::dataCorrupted, path,
                        "Cannot initialize Kind from invalid String value " + std::string(raw));
}

std::string FeedbackSubmission::platformVersionOf(std::string_view kernelRelease)
{
    // Up to three leading numbers joined by ".", stopping at the first
    // character that continues none of them ("-18-amd64").
    int parts[3] = {0, 0, 0};
    std::size_t at = 0;
    for (int index = 0; index < 3; ++index) {
        if (at >= kernelRelease.size() || !std::isdigit(static_cast<unsigned char>(kernelRelease[at])))
            break;
        int number = 0;
        while (at < kernelRelease.size() && std::isdigit(static_cast<unsigned char>(kernelRelease[at])))
            number = number * 10 + (kernelRelease[at++] - '0');
        parts[index] = number;
        if (at >= kernelRelease.size() || kernelRelease[at] != '.')
            break;
        ++at;
    }
    return std::to_string(parts[0]) + '.' + std::to_string(parts[1]) + '.' + std::to_string(parts[2]);
}

FeedbackSubmission::Client FeedbackSubmission::clientOf(std::optional<std::string> view, std::string_view appVersion,
                                                        std::string_view kernelRelease)
{
    return Client{appVersion.empty() ? std::string("development") : std::string(appVersion), "linux",
                  platformVersionOf(kernelRelease), std::move(view)};
}

FeedbackSubmission::Client FeedbackSubmission::runningClient(std::optional<std::string> view)
{
    struct utsname system {};
    const std::string release = uname(&system) == 0 ? std::string(system.release) : std::string();
    return clientOf(std::move(view), QUORL_VERSION, release);
}

JSONValue FeedbackSubmission::encode() const
{
    JSONValue clientValue = JSONValue::makeObject({{"appVersion", client.appVersion},
                                                   {"platform", client.platform},
                                                   {"platformVersion", client.platformVersion}});
    if (client.view)
        clientValue.set("view", *client.view);
    JSONValue value = JSONValue::makeObject({{"type", rawValue(type)}, {"comment", comment}, {"client", clientValue}});
    if (extras)
        value.set("extras", *extras);
    return value;
}

FeedbackSubmission FeedbackSubmission::decode(const JSONValue &value)
{
    FeedbackSubmission submission;
    submission.type = kind(decodeString(value["type"], "type"));
    submission.comment = decodeString(value["comment"], "comment");
    submission.extras = feedbackOptionalText(value, "extras", {});
    const JSONValue &clientValue = value["client"];
    submission.client.appVersion = decodeString(clientValue["appVersion"], "client.appVersion");
    submission.client.platform = decodeString(clientValue["platform"], "client.platform");
    submission.client.platformVersion = decodeString(clientValue["platformVersion"], "client.platformVersion");
    submission.client.view = feedbackOptionalText(clientValue, "view", "client");
    return submission;
}

FeedbackReceipt FeedbackReceipt::decode(const JSONValue &value)
{
    return FeedbackReceipt{decodeString(value["id"], "id"), decodeString(value["createdAt"], "createdAt")};
}

FeedbackRequest FeedbackClient::request(const FeedbackSubmission &submission,
                                        const std::optional<std::string> &token) const
{
    QNetworkRequest request = registryRequest(configuration, QStringLiteral("/feedback"));
    request.setTransferTimeout(timeoutMilliseconds);
    request.setRawHeader("Content-Type", "application/json");
    authorizeRegistryRequest(request, token);
    return FeedbackRequest{request, "POST", feedbackBody(submission.encode())};
}

} // namespace quorl
