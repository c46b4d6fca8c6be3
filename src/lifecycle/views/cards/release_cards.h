#pragma once

#include "lifecycle/engine/releases/releases_snapshot.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace quorl {

class CardFrame;

// One release as a card: version and kind, the question chip or the
// release date, warnings, stage bar, its epics and the deployments it goes
// to. A click opens it, as Return or Space does when Tab reached it: a
// list item named by its version for assistive technology.
CardFrame *releaseCard(const ReleasesSnapshot::Entry &entry, const std::vector<std::string> &deployments,
                       std::function<void()> open, QWidget *parent = nullptr);

// One ready epic on one line: its title, how long it has been ready and
// the button that makes a release of it.
CardFrame *readyEpicCard(const QString &title, const QString &since, std::function<void()> release,
                         QWidget *parent = nullptr);

// A column's line when it has nothing to list; it wraps and is never cut.
class ColumnNote final : public QWidget {
    Q_OBJECT
public:
    explicit ColumnNote(const QString &text, QWidget *parent = nullptr);
    QString text() const;
};

// The deployments note of the Releases page bar: a button for each
// deployment with the version live on it, opening it when pressed.
class LiveNote final : public QWidget {
    Q_OBJECT
public:
    LiveNote(const ReleasesSnapshot &snapshot, std::function<void(const QUuid &)> open, QWidget *parent = nullptr);

    // The label and help text of one deployment's button.
    static QString label(const Deployment &deployment, const ReleasesSnapshot &snapshot);
    static QString help(const Deployment &deployment, const ReleasesSnapshot &snapshot);
};

// Calls `open` when its watched widget gets a left click.
class ClickOpens final : public QObject {
    Q_OBJECT
public:
    ClickOpens(QWidget &watched, std::function<void()> open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_open;
};

} // namespace quorl
