#pragma once

#include <QByteArray>

namespace quorl {

class TerminalSession;

// What a terminal session needs of a view that shows it: the emulator
// widget is one, tests use a stand-in. A view reports back to the session
// it was attached to (its receiver) through the session's view calls.
class TerminalView {
public:
    virtual ~TerminalView() = default;

    // The session whose output the view shows; null when it left.
    virtual void setReceiver(TerminalSession *session) = 0;
    // Terminal output to interpret and draw.
    virtual void feed(const QByteArray &bytes) = 0;
    // The size the view currently shows.
    virtual int columns() const = 0;
    virtual int rows() const = 0;
};

} // namespace quorl
