#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class AppModel;
struct ConversationCommands;
struct GovernanceEditorCommands;
class UpdateController;

// One line of a menu: an item, a separator or a submenu. An item's action
// holds what it acts on weakly and does nothing once that has gone.
struct CommandItem {
    enum class Kind { action, separator, submenu };

    Kind kind = Kind::action;
    QString title;
    QKeySequence shortcut;
    bool enabled = true;
    // A toggle's checkmark; none for a plain item.
    std::optional<bool> checked;
    // Read again whenever the menu opens, for states that change without
    // anything being announced (a text selection).
    std::function<bool()> enabledNow;
    QString toolTip;
    std::function<void()> action;
    // Whether the shortcut acts from a sheet or dialog too, which carry no
    // bar: only an item that does not act on the window in front.
    bool everyWindow = false;
    // A submenu's lines.
    std::vector<CommandItem> items;

    static CommandItem make(QString title, QKeySequence shortcut, bool enabled, std::function<void()> action);
    static CommandItem separator();
    static CommandItem submenu(QString title, std::vector<CommandItem> items);
};

struct CommandMenu {
    QString title;
    std::vector<CommandItem> items;
};

enum class TextEditAction { undo, redo, cut, copy, paste, selectAll };

// An open window as the Window menu lists it.
struct CommandWindow {
    QString title;
    bool active = false;
    std::function<void()> raise;
};

// What the window in front offers the menus. Every part is absent when
// nothing of its kind is in front.
struct CommandFocus {
    // The session of the window's project.
    QPointer<AppModel> projectSession;
    std::shared_ptr<const ConversationCommands> conversationCommands;
    // Opens the find bar of the focused transcript.
    std::function<void()> findInTranscript;
    std::shared_ptr<const GovernanceEditorCommands> governanceEditor;
    // The plain-text document window in front.
    struct Document {
        std::function<void()> save;
        std::function<void()> saveAs;
        std::function<void()> revert;
    };
    std::optional<Document> document;
    // The focused text widget's editing.
    std::function<bool(TextEditAction)> canEdit;
    std::function<void(TextEditAction)> edit;
    std::function<void()> minimise;
    std::vector<CommandWindow> windows;
    // Dictation into the composer of the conversation in front.
    std::function<void()> dictate;
    // Closes the window in front when it is a window of its own; a project
    // window or the launcher closes by its decoration only.
    std::function<void()> close;
};

// What the application offers the menus, whichever window is in front.
struct CommandHooks {
    std::function<void()> about;
    std::function<void()> quit;
    // Opens a new window of the scene, without a value.
    std::function<void(const QString &sceneId)> openScene;
    // Asks for a plain-text document to open, starting in the folder.
    std::function<void(const std::optional<std::filesystem::path> &folder)> openDocument;
    // Opens the project manager's own window for the session's project.
    std::function<void(AppModel &session)> openProjectManagerWindow = {};
    // Opens the session's migration assistant, or brings it forward.
    std::function<void(AppModel &session)> openMigrationAssistant = {};
    // Whether the application has the scene's window; items opening a
    // window that is not there are left out.
    std::function<bool(const QString &sceneId)> hasScene = {};
    // Opens the settings window; its item is left out without it.
    std::function<void()> openSettings = {};
    // The update checker, whose item follows About; none leaves it out.
    UpdateController *updates = nullptr;
};

// The items of the View menu that switch the target session's workspace to
// one of its nine tabbed sections, Ctrl+1 to Ctrl+9.
struct SectionShortcuts {
    static std::vector<CommandItem> items(AppModel &session);
    // The sections without a tab (the header's buttons), each on Ctrl+Shift
    // and a letter, so that every section is one chord away.
    static std::vector<CommandItem> untabbedItems(AppModel &session);
};

// The application's menu bar as values, built from the root model, the
// window in front and the application's hooks; the widgets draw it. The
// menus act on the target session (the front window's project session,
// else the root) except where an item says the root. It keeps no state of
// its own beyond what it is given, and announces changed() (once per burst)
// after the root, the target session, the focused conversation or a code
// run changed, and whenever the focus is given again.
class QuorlCommands final : public QObject {
    Q_OBJECT

public:
    static inline const QString workspaceScene = QStringLiteral("workspace");

    QuorlCommands(AppModel &root, CommandHooks hooks, QObject *parent = nullptr);
    ~QuorlCommands() override;

    AppModel &root() const { return m_root; }
    const CommandFocus &focus() const { return m_focus; }
    // Takes the focus and announces the change.
    void setFocus(CommandFocus focus);
    // Takes the focus as read just before the menus are built, without
    // announcing anything.
    void takeFocus(CommandFocus focus);
    AppModel &target() const;

    // The menus in menu-bar order; a menu without an item is left out and
    // no separator leads, ends or doubles.
    std::vector<CommandMenu> menus() const;

    // Sequences desktops keep for themselves: no item may use one.
    static bool isDesktopReserved(const QKeySequence &sequence);

Q_SIGNALS:
    void changed();

private:
    CommandMenu fileMenu() const;
    CommandMenu editMenu() const;
    CommandMenu viewMenu() const;
    CommandMenu conversationMenu() const;
    CommandMenu terminalMenu() const;
    CommandMenu windowMenu() const;
    CommandMenu helpMenu() const;
    void watch(QObject *observable);
    void announce();

    AppModel &m_root;
    CommandHooks m_hooks;
    // Whether Visual Studio Code can be started; looked up once, since its
    // item is offered only when it is installed.
    bool m_editorInstalled = false;
    CommandFocus m_focus;
    // What the focus brought to watch: dropped when the focus changes.
    std::vector<QMetaObject::Connection> m_focusWatches;
    std::unique_ptr<QObject> m_conversationWatch;
    bool m_announcing = false;
};

} // namespace quorl
