#pragma once

#include <QObject>

class QSocketNotifier;

namespace quorl {

// SIGTERM, SIGINT and SIGHUP delivered as a Qt signal on the main thread,
// so the application can run its orderly shutdown instead of dying
// mid-write.
// Only one may exist in a process.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void received(int signalNumber);

private:
    void drain();

    int m_readEnd = -1;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace quorl
