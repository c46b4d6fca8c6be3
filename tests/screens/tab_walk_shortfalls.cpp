#include "screens/tab_walk_shortfalls.h"

#include <QSet>
#include <QString>

namespace quorl::testing {

bool knownTabWalkShortfall(const QString &scene)
{
    // Each group says what its walk finds. Parts made after the parts
    // around them join the end of their window's Tab order, so these are
    // mended where each part is made; the list only shrinks.
    static const QSet<QString> scenes{
        // The transcript's copy buttons, made as its entries render, come
        // after the composer and the status bar.
        QStringLiteral("conversation-view/attention-bash"), QStringLiteral("conversation-view/codex-private"),
        QStringLiteral("conversation-view/error"), QStringLiteral("conversation-view/error-log"),
        QStringLiteral("conversation-view/idle"), QStringLiteral("conversation-view/inspector-open"),
        QStringLiteral("conversation-view/record-unsaved"), QStringLiteral("conversation-view/sent-back"),
        QStringLiteral("conversation-view/working"), QStringLiteral("conversations/window"),
        QStringLiteral("shell/project-window-conversations"), QStringLiteral("conversations/window-sample"),
        QStringLiteral("conversation-view/claude-question"), QStringLiteral("conversation-view/codex-retry"),
        QStringLiteral("conversation-view/role-story"), QStringLiteral("stories-pm/pm-conversation"), QStringLiteral("shell/project-window-minimum"),
        QStringLiteral("shell-lifecycle/dock-over-conversations"), QStringLiteral("project-manager/dock-large"),
        QStringLiteral("project-manager/dock-small"), QStringLiteral("decision/peek-over-project"),
        // The status bar's launcher leads the project window's Tab order,
        // and the record issue's button follows the status bar.
        QStringLiteral("shell/project-window-empty"), QStringLiteral("workspace/header-and-status-bar"), QStringLiteral("shell-lifecycle/counts-and-terminal"),
        QStringLiteral("shell-lifecycle/record-issue"), QStringLiteral("services/page-terminals"),
        // A record window's section headers and actions, made when its
        // record arrives, come after its scroll area's end.
        QStringLiteral("item-window/awaiting-sign-off"), QStringLiteral("item-window/in-discussion"),
        QStringLiteral("story/record-unallocated"), QStringLiteral("story/record-dig-deeper"),
        QStringLiteral("view-kit-2/peek"), QStringLiteral("item-window/brief-in-discussion"),
        QStringLiteral("item-window/brief-not-started"), QStringLiteral("item-window/not-started"),
        QStringLiteral("item-window/prototype-review"), QStringLiteral("item-window/written-up"),
        QStringLiteral("story/popout-peek"), QStringLiteral("story/popout-window"),
        QStringLiteral("stories-pm/stories-epic-peek"), QStringLiteral("stories-pm/stories-story-peek"),
        QStringLiteral("releases/release-peek-agent"), QStringLiteral("releases/release-peek-settings"),
        QStringLiteral("work-chrome/peek-narrow"), QStringLiteral("work-chrome/peek-wide"),
        QStringLiteral("epic-window/in-progress"), QStringLiteral("surfaces/popout"),
        // Boards and grids whose cards are made column by column or after
        // the controls below them.
        QStringLiteral("home-epics/epics-board"), QStringLiteral("home-epics/epics-board-reordered"),
        QStringLiteral("library/patterns-page"), QStringLiteral("library/principles-grouped"),
        QStringLiteral("surfaces/tiles"), QStringLiteral("surfaces/new-surface-phone"),
        QStringLiteral("view-kit-2/grouped-table"), QStringLiteral("registry/page-results"),
        QStringLiteral("project/setup-sheet-conventions"), QStringLiteral("project-settings/scope-editor"),
        QStringLiteral("settings/accounts"), QStringLiteral("settings/debug"),
        // The Tests page's popovers, whose buttons come before their fields.
        QStringLiteral("tests/approve-popover"), QStringLiteral("tests/new-test-popover"),
        // The Git page's file list and review stand out of sight when Tab
        // reaches them; the diff sheets' "Staged" is never reached.
        QStringLiteral("git/page"), QStringLiteral("context/diff-sheet"), QStringLiteral("context/diff-sheet-empty"),
        // Pop-ups drawn in place over their page, where the program opens
        // them as windows of their own: the walk runs on into the page.
        QStringLiteral("planning/new-item"), QStringLiteral("planning/delete-confirmation"),
        // Read-only and source editors that keep Tab for their text.
        QStringLiteral("shell-kit/document-window"), QStringLiteral("governance/document-window-edit"),
    };
    return scenes.contains(scene);
}

} // namespace quorl::testing
