#pragma once

#include "lifecycle/engine/releases/releases_snapshot.h"

#include <QWidget>

#include <functional>

namespace quorl {

class LifecycleBoard;

// The four columns of the Releases page: the ready epics waiting for a
// release, then the planned, releasing and released releases, filtered by
// the page's search. It keeps nothing: the page builds it again for each
// snapshot and search.
class ReleasesBoard final : public QWidget {
    Q_OBJECT
public:
    static constexpr double minColumnWidth = 288;

    using Matches = std::function<bool(const std::string &)>;

    ReleasesBoard(const ReleasesSnapshot &snapshot, Matches matches,
                  std::function<void(const ReleasesSnapshot::Entry &)> open,
                  std::function<void(const QUuid &epic)> release, QWidget *parent = nullptr);

    // An entry is shown when its version or one of its epics matches.
    static bool shows(const ReleasesSnapshot::Entry &entry, const Matches &matches);
    // The note of the released column when it lists nothing.
    static QString releasedNote(const ReleasesSnapshot &snapshot);

    LifecycleBoard &board() const { return *m_board; }

private:
    LifecycleBoard *m_board;
};

} // namespace quorl
