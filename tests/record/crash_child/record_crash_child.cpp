// Commits a few scopes to the record at the given project and state
// folders, then writes many more inside a transaction that it never ends:
// it says "ready" and waits to be killed.
#include "core/notification_hub.h"
#include "record/project_store.h"
#include "sample_records.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <cstdio>
#include <unistd.h>

namespace {

quorl::SampleScope scope(const std::string &name)
{
    quorl::SampleScope scope;
    scope.name = name;
    return scope;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3)
        return 2;
    quorl::NotificationHub hub;
    const auto store = quorl::ProjectStore::open(argv[1], argv[2], hub);
    for (int index = 0; index < 3; ++index)
        QCoro::waitFor(store->insert(scope("committed-" + std::to_string(index))));
    QCoro::waitFor(store->transaction([](quorl::StoreSession &session) {
        for (int index = 0; index < 5; ++index)
            session.insertRow(scope("batch-" + std::to_string(index)));
    }));
    QCoro::waitFor(store->transaction([](quorl::StoreSession &session) {
        // Enough rows that SQLite spills pages of the open transaction into
        // the write-ahead log before any commit.
        for (int index = 0; index < 3000; ++index)
            session.insertRow(scope("uncommitted-" + std::to_string(index) + std::string(1000, 'x')));
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;)
            pause();
    }));
    return 0;
}
