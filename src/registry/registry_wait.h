#pragma once

#include "registry/registry_tokens.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace quorl {

// One piece of account work that several callers wait for together: the
// restore of the stored sign-in, or a token refresh. Finishes once.
class RegistryWait : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool isDone() const { return m_done; }
    void succeed(std::optional<RegistryTokens> tokens = std::nullopt);
    void fail(std::exception_ptr error);
    // Waits until finished; rethrows its failure.
    QCoro::Task<std::optional<RegistryTokens>> wait();

Q_SIGNALS:
    void finished();

private:
    bool m_done = false;
    std::optional<RegistryTokens> m_tokens;
    std::exception_ptr m_error;
};

} // namespace quorl
