#pragma once

#include "core/rpc/rpc_connection.h"

namespace quorl {

class Clock;

// The agent connection of the conversation gallery: it never starts a child
// and serves only what the samples send, an approval answer and a reply to
// a sample Codex question. Everything else fails with one sentence, so a
// gallery can never reach a provider by mistake.
class GalleryRPC final : public RPCConnection {
    Q_OBJECT
public:
    static constexpr const char *refusal = "The gallery never connects to a provider.";
    static constexpr const char *sampleFailure = "Sample connection failure. Try submitting again.";
    static constexpr Duration answerDelay = std::chrono::milliseconds(400);

    explicit GalleryRPC(Clock &clock, QObject *parent = nullptr);

    // When set, the next approval answer fails, once.
    bool failNextResponse = false;

    void start(const std::string &executable, const std::vector<std::string> &arguments,
               const Environment &environment) override;
    using RPCConnection::request;
    QCoro::Task<JSONValue> request(std::string method, JSONValue params, Duration timeout,
                                   CancellationToken cancellation) override;
    void write(const JSONValue &message) override;
    void close() override {}

private:
    Clock &m_clock;
};

} // namespace quorl
