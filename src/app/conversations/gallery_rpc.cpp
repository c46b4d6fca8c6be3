#include "app/conversations/gallery_rpc.h"

#include "app/agents/cancellable_wait.h"
#include "core/quorl_error.h"

#include <utility>

namespace quorl {

GalleryRPC::GalleryRPC(Clock &clock, QObject *parent) : RPCConnection(parent), m_clock(clock) {}

void GalleryRPC::start(const std::string &, const std::vector<std::string> &, const Environment &)
{
    throw QuorlError(refusal);
}

QCoro::Task<JSONValue> GalleryRPC::request(std::string method, JSONValue, Duration, CancellationToken cancellation)
{
    if (method != "approval/respond")
        throw QuorlError(refusal);
    // Taken before the wait, so an answer sent meanwhile is not failed too.
    const bool fail = std::exchange(failNextResponse, false);
    CancellableWait wait(m_clock, answerDelay, cancellation);
    co_await wait;
    if (fail)
        throw QuorlError(sampleFailure);
    co_return JSONValue::makeObject({});
}

void GalleryRPC::write(const JSONValue &message)
{
    const std::optional<std::string> id = message["id"].string();
    const bool sampleQuestion = id && id->starts_with("preview-codex-question");
    if (!sampleQuestion || message["result"]["answers"].kind() != JSONValue::Kind::object)
        throw QuorlError(refusal);
}

} // namespace quorl
