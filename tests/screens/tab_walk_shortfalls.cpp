#include "screens/tab_walk_shortfalls.h"

#include <QSet>
#include <QString>

namespace quorl::testing {

bool knownTabWalkShortfall(const QString &scene)
{
    // Each group says what its walk finds; the list only shrinks.
    static const QSet<QString> scenes{
        // A part laid over its page (a peek and its veil, the project
        // manager's dock, a popover) is reached after the page behind it,
        // whose controls stay in the Tab order while it shows.
        QStringLiteral("releases/release-peek-agent"), QStringLiteral("releases/release-peek-settings"),
        QStringLiteral("stories-pm/stories-epic-peek"), QStringLiteral("stories-pm/stories-story-peek"),
        QStringLiteral("view-kit-2/peek"), QStringLiteral("decision/peek-over-project"),
        QStringLiteral("shell-lifecycle/dock-over-conversations"), QStringLiteral("tests/new-test-popover"),
        // Pop-ups drawn in place over their page, where the program opens
        // them as windows of their own: the walk runs on into the page.
        QStringLiteral("planning/new-item"), QStringLiteral("planning/delete-confirmation"),
    };
    return scenes.contains(scene);
}

} // namespace quorl::testing
