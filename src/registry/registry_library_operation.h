#pragma once

#include "registry/registry_client.h"
#include "registry/registry_library.h"

#include <QPointer>

#include <optional>
#include <string>

namespace quorl {

// The account's registry client; none without a configuration.
std::optional<RegistryClient> registryClientOf(const RegistryAccount &account);

// What one operation holds of the library: a busy key, a share of
// `publishing`, or both. Released when the operation's frame ends, which is
// on every way out, before its error reaches the caller.
class RegistryLibrary::Operation {
public:
    Operation(RegistryLibrary &library, std::optional<std::string> key, bool publishing)
        : m_library(&library), m_key(std::move(key)), m_publishing(publishing)
    {
        if (m_key)
            library.m_busy.insert(*m_key);
        if (m_publishing)
            ++library.m_publishing;
        Q_EMIT library.changed();
    }
    ~Operation()
    {
        if (!m_library)
            return;
        if (m_key)
            m_library->m_busy.erase(*m_key);
        if (m_publishing)
            --m_library->m_publishing;
        Q_EMIT m_library->changed();
    }
    Operation(const Operation &) = delete;
    Operation &operator=(const Operation &) = delete;

private:
    QPointer<RegistryLibrary> m_library;
    std::optional<std::string> m_key;
    bool m_publishing;
};

} // namespace quorl
