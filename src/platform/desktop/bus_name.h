#pragma once

#include <QString>

namespace quorl {

// The name of the D-Bus connection a desktop service talks through: the
// session bus, or a private connection to the bus at an address.
struct BusName {
    QString name;
    bool own = false;

    // An empty address means the session bus.
    static BusName connect(const QString &address, const QString &purpose);
    // Closes a private connection; the session bus stays.
    void release() const;
};

} // namespace quorl
