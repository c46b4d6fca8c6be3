#pragma once

#include <QString>
#include <QVariant>

namespace quorl {

// The value a window of a window group presents. Windows whose values have
// equal identities are one window; each value type says what its identity
// is (a conversation window's identity leaves out its inspector tab, a
// detail target's its story) through an overload of windowIdentity().
struct WindowValue {
    QString identity;
    QVariant value;
};

template<typename T>
WindowValue windowValue(const T &value)
{
    return {windowIdentity(value), QVariant::fromValue(value)};
}

} // namespace quorl
