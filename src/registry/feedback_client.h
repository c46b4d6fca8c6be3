#pragma once

#include "registry/registry_configuration.h"
#include "registry/registry_http.h"

#include <QByteArray>
#include <QNetworkRequest>

#include <optional>
#include <string>
#include <string_view>

namespace quorl {

class JSONValue;

// A person's note about the application as it travels to the registry
// service's feedback endpoint.
struct FeedbackSubmission {
    enum class Kind { bug, feature, other };

    // The running program that sends the note.
    struct Client {
        std::string appVersion;
        std::string platform;
        std::string platformVersion;
        // Where the note was written.
        std::optional<std::string> view;

        bool operator==(const Client &) const = default;
    };

    Kind type = Kind::bug;
    std::string comment;
    // A log excerpt, when the person sends one.
    std::optional<std::string> extras;
    Client client;

    bool operator==(const FeedbackSubmission &) const = default;

    static constexpr Kind allKinds[] = {Kind::bug, Kind::feature, Kind::other};
    static std::string_view rawValue(Kind kind);
    // Throws DecodingError for any other text.
    static Kind kind(std::string_view raw, const std::string &path = "type");

    // This program: its version ("development" when it has none), "linux"
    // and the kernel's release as major.minor.patch.
    static Client runningClient(std::optional<std::string> view);
    static Client clientOf(std::optional<std::string> view, std::string_view appVersion,
                           std::string_view kernelRelease);
    // "6.1.0" of "6.1.0-18-amd64", "5.10.0" of "5.10"; "0.0.0" of nothing.
    static std::string platformVersionOf(std::string_view kernelRelease);

    // Absent values are left out with their keys; nothing is null.
    JSONValue encode() const;
    static FeedbackSubmission decode(const JSONValue &value);
};

// The service's answer to a note. `createdAt` is the service's own text.
struct FeedbackReceipt {
    std::string id;
    std::string createdAt;

    bool operator==(const FeedbackReceipt &) const = default;

    // Throws DecodingError without either key, or with a non-string there.
    static FeedbackReceipt decode(const JSONValue &value);
};

// A prepared feedback request: sent with RegistryHTTP::send(request,
// method, body).
struct FeedbackRequest {
    QNetworkRequest request;
    QByteArray method;
    QByteArray body;
};

// Turns a note into its request against the registry's API address. It
// sends nothing.
struct FeedbackClient {
    RegistryConfiguration configuration;
    RegistryHTTP http;

    static constexpr int timeoutMilliseconds = 60'000;

    // POST to the API path + "/feedback", JSON body with sorted keys and
    // every "/" escaped, Bearer authorisation only with a token.
    FeedbackRequest request(const FeedbackSubmission &submission, const std::optional<std::string> &token) const;
};

} // namespace quorl
