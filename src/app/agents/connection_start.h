#pragma once

#include <QObject>

#include <exception>

namespace quorl {

// One start of an agent back-end that several callers may wait for: it
// finishes once, with or without an error, and stays finished.
class ConnectionStart : public QObject {
    Q_OBJECT

public:
    bool finished() const { return m_finished; }
    const std::exception_ptr &error() const { return m_error; }
    void finish(std::exception_ptr error);

Q_SIGNALS:
    void done();

private:
    bool m_finished = false;
    std::exception_ptr m_error;
};

} // namespace quorl
