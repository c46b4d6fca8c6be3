#include "shell/menus/quorl_commands.h"

#include "app/app_settings.h"
#include "app/conversations/conversation_commands.h"
#include "app/conversations/conversation_menu_actions.h"
#include "app/editor_program.h"
#include "app/governance_editor_commands.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app/project_manager.h"
#include "core/workspace_section.h"
#include "shell/settings/update_controller.h"
#include "workspace/terminal_session.h"

#include <QTimer>

#include <array>

namespace quorl {

namespace {

QKeySequence commandKeys(QKeyCombination combination)
{
    return QKeySequence(combination);
}

// The action runs on the model only while it lives.
std::function<void()> actingOn(AppModel &model, std::function<void(AppModel &)> run)
{
    QPointer<AppModel> weak(&model);
    return [weak, run = std::move(run)] {
        if (weak)
            run(*weak);
    };
}

std::function<void()> runIfSet(const std::function<void()> &action)
{
    return [action] {
        if (action)
            action();
    };
}

// Separators only between items: none first, none last, never two in a row.
std::vector<CommandItem> tidiedItems(std::vector<CommandItem> items)
{
    std::vector<CommandItem> result;
    for (CommandItem &item : items) {
        if (item.kind == CommandItem::Kind::separator
            && (result.empty() || result.back().kind == CommandItem::Kind::separator))
            continue;
        if (item.kind == CommandItem::Kind::submenu)
            item.items = tidiedItems(std::move(item.items));
        result.push_back(std::move(item));
    }
    while (!result.empty() && result.back().kind == CommandItem::Kind::separator)
        result.pop_back();
    return result;
}

CommandItem conversationItem(const ConversationMenuItem &each)
{
    return CommandItem::make(each.title, each.shortcut, each.enabled, each.action);
}

struct EditWords {
    TextEditAction action;
    const char *title;
    QKeySequence shortcut;
};

const std::vector<EditWords> &editWords()
{
    static const std::vector<EditWords> words{
        {TextEditAction::undo, "Undo", commandKeys(Qt::CTRL | Qt::Key_Z)},
        {TextEditAction::redo, "Redo", commandKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {TextEditAction::cut, "Cut", commandKeys(Qt::CTRL | Qt::Key_X)},
        {TextEditAction::copy, "Copy", commandKeys(Qt::CTRL | Qt::Key_C)},
        {TextEditAction::paste, "Paste", commandKeys(Qt::CTRL | Qt::Key_V)},
        {TextEditAction::selectAll, "Select All", commandKeys(Qt::CTRL | Qt::Key_A)},
    };
    return words;
}

CommandItem sectionItem(AppModel &session, WorkspaceSection section, QKeySequence keys)
{
    return CommandItem::make(QString::fromUtf8(title(section).data(), qsizetype(title(section).size())), std::move(keys),
                             session.project().has_value(),
                             actingOn(session, [section](AppModel &model) { model.navigate(section); }));
}

} // namespace

CommandItem CommandItem::make(QString title, QKeySequence shortcut, bool enabled, std::function<void()> action)
{
    CommandItem item;
    item.title = std::move(title);
    item.shortcut = std::move(shortcut);
    item.enabled = enabled;
    item.action = std::move(action);
    return item;
}

CommandItem CommandItem::separator()
{
    CommandItem item;
    item.kind = Kind::separator;
    return item;
}

CommandItem CommandItem::submenu(QString title, std::vector<CommandItem> items)
{
    CommandItem item;
    item.kind = Kind::submenu;
    item.title = std::move(title);
    item.items = std::move(items);
    return item;
}

std::vector<CommandItem> SectionShortcuts::items(AppModel &session)
{
    std::vector<CommandItem> result;
    int digit = 1;
    // A shortcut is one digit, so only the first nine sections get one.
    for (const WorkspaceSection section : WorkspaceSections::modes()) {
        if (digit > 9)
            break;
        const auto key = Qt::Key(Qt::Key_0 + digit++);
        result.push_back(sectionItem(session, section, commandKeys(Qt::CTRL | key)));
    }
    return result;
}

std::vector<CommandItem> SectionShortcuts::untabbedItems(AppModel &session)
{
    // Find in files and source control keep the letters desktop editors
    // give them; the others take a letter of their name that no terminal
    // chord (Ctrl+Shift+C and V) and no other item uses.
    static const std::array<std::pair<WorkspaceSection, Qt::Key>, 5> keys{{
        {WorkspaceSection::coverage, Qt::Key_M},
        {WorkspaceSection::search, Qt::Key_F},
        {WorkspaceSection::conversations, Qt::Key_L},
        {WorkspaceSection::git, Qt::Key_G},
        {WorkspaceSection::processes, Qt::Key_E},
    }};
    std::vector<CommandItem> result;
    for (const auto &[section, key] : keys)
        result.push_back(sectionItem(session, section, commandKeys(Qt::CTRL | Qt::SHIFT | key)));
    return result;
}

QuorlCommands::QuorlCommands(AppModel &root, CommandHooks hooks, QObject *parent)
    : QObject(parent), m_root(root), m_hooks(std::move(hooks)),
      m_editorInstalled(editorProgram(root.services().environment, root.services().applications).has_value())
{
    watch(&root);
    watch(&root.shared());
    if (m_hooks.updates)
        connect(m_hooks.updates, &UpdateController::changed, this, &QuorlCommands::announce);
}

QuorlCommands::~QuorlCommands() = default;

void QuorlCommands::watch(QObject *observable)
{
    if (auto *model = qobject_cast<ObservableModel *>(observable))
        connect(model, &ObservableModel::willChange, this, &QuorlCommands::announce);
}

// Models announce a change before they make it; the menus are read after
// the change is done, once for a burst of them.
void QuorlCommands::announce()
{
    if (std::exchange(m_announcing, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_announcing = false;
        Q_EMIT changed();
    });
}

void QuorlCommands::setFocus(CommandFocus focus)
{
    takeFocus(std::move(focus));
    announce();
}

void QuorlCommands::takeFocus(CommandFocus focus)
{
    for (const auto &connection : m_focusWatches)
        disconnect(connection);
    m_focusWatches.clear();
    m_conversationWatch.reset();
    m_focus = std::move(focus);
    if (m_focus.projectSession && m_focus.projectSession.data() != &m_root)
        m_focusWatches.push_back(
            connect(m_focus.projectSession.data(), &ObservableModel::willChange, this, &QuorlCommands::announce));
    if (m_focus.conversationCommands) {
        auto actions = std::make_unique<ConversationMenuActions>(*m_focus.conversationCommands);
        connect(actions.get(), &ConversationMenuActions::changed, this, &QuorlCommands::announce);
        m_conversationWatch = std::move(actions);
    }
    for (const auto &session : m_root.shared().codeRunSessions())
        m_focusWatches.push_back(connect(session.get(), &TerminalSession::changed, this, &QuorlCommands::announce));
}

AppModel &QuorlCommands::target() const
{
    return m_focus.projectSession ? *m_focus.projectSession : m_root;
}

std::vector<CommandMenu> QuorlCommands::menus() const
{
    std::vector<CommandMenu> result;
    for (CommandMenu menu :
         {fileMenu(), editMenu(), viewMenu(), conversationMenu(), terminalMenu(), windowMenu(), helpMenu()}) {
        menu.items = tidiedItems(std::move(menu.items));
        if (!menu.items.empty())
            result.push_back(std::move(menu));
    }
    return result;
}

// Each menu below lists its items top to bottom; an item another part of
// the application brings is one more line at its place in the list. A Linux
// menu bar has no application menu: Quit ends File, the settings item ends
// Edit, and About with the update item sits in Help.

CommandMenu QuorlCommands::fileMenu() const
{
    AppModel &session = target();
    const bool hasProject = session.project().has_value();
    const auto openScene = [hook = m_hooks.openScene](const QString &scene) {
        return [hook, scene] {
            if (hook)
                hook(scene);
        };
    };
    CommandMenu menu{QStringLiteral("File"), {}};
    auto &items = menu.items;
    items.push_back(CommandItem::make(QStringLiteral("New Window"), commandKeys(Qt::CTRL | Qt::Key_N), true, openScene(workspaceScene)));
    items.push_back(CommandItem::separator());
    items.push_back(CommandItem::make(QStringLiteral("Open Project…"), commandKeys(Qt::CTRL | Qt::Key_O), true,
                               actingOn(m_root, [](AppModel &root) { root.chooseProject(); })));
    items.push_back(CommandItem::make(QStringLiteral("Create Project…"), commandKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_N), true,
                               actingOn(m_root, [](AppModel &root) {
                                   // Runs to its end on its own; the menu wants no answer.
                                   [[maybe_unused]] auto creating = root.createProject();
                               })));
    items.push_back(CommandItem::make(QStringLiteral("Recent Projects…"), commandKeys(Qt::CTRL | Qt::ALT | Qt::Key_O), true,
                               openScene(workspaceScene)));
    items.push_back(CommandItem::separator());
    items.push_back(CommandItem::make(QStringLiteral("Open Project Folder"), commandKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
                               hasProject, actingOn(session, [](AppModel &model) { model.revealProject(); })));
    if (m_editorInstalled)
        items.push_back(CommandItem::make(QStringLiteral("Open in VS Code"), {}, hasProject,
                                   actingOn(session, [](AppModel &model) { model.openProjectInEditor(); })));
    if (m_hooks.openMigrationAssistant)
        items.push_back(CommandItem::make(QStringLiteral("Migration Assistant…"), {}, hasProject,
                                   actingOn(session, m_hooks.openMigrationAssistant)));
    items.push_back(CommandItem::separator());
    const auto project = session.project();
    items.push_back(CommandItem::make(QStringLiteral("Open Document…"), commandKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_D),
                               bool(m_hooks.openDocument), [hook = m_hooks.openDocument, project] {
                                   if (hook)
                                       hook(project);
                               }));
    items.push_back(CommandItem::separator());

    // A pattern or principle editor in front saves through itself; the
    // other two belong to plain documents. Without either in front nothing
    // could receive them.
    const auto &editor = m_focus.governanceEditor;
    const auto &document = m_focus.document;
    if (editor) {
        items.push_back(CommandItem::make(QStringLiteral("Save"), commandKeys(Qt::CTRL | Qt::Key_S), editor->canSave, [editor] {
            if (editor->canSave && editor->save)
                editor->save();
        }));
    } else {
        items.push_back(CommandItem::make(QStringLiteral("Save"), commandKeys(Qt::CTRL | Qt::Key_S), document.has_value(),
                                   runIfSet(document ? document->save : nullptr)));
    }
    const bool plain = !editor && document;
    items.push_back(CommandItem::make(QStringLiteral("Save As…"), commandKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_S), plain,
                               runIfSet(plain ? document->saveAs : nullptr)));
    items.push_back(CommandItem::make(QStringLiteral("Revert to Saved…"), {}, plain, runIfSet(plain ? document->revert : nullptr)));
    items.push_back(CommandItem::separator());
    CommandItem quit = CommandItem::make(QStringLiteral("Quit Quorl"), commandKeys(Qt::CTRL | Qt::Key_Q),
                                         bool(m_hooks.quit), runIfSet(m_hooks.quit));
    // The quit guard asks about whatever a sheet is in the middle of.
    quit.everyWindow = true;
    items.push_back(std::move(quit));
    return menu;
}

CommandMenu QuorlCommands::editMenu() const
{
    CommandMenu menu{QStringLiteral("Edit"), {}};
    const auto &canEdit = m_focus.canEdit;
    const auto &edit = m_focus.edit;
    for (const EditWords &each : editWords()) {
        if (each.action == TextEditAction::cut)
            menu.items.push_back(CommandItem::separator());
        const auto enabled = [edit, canEdit, action = each.action] { return canEdit && edit && canEdit(action); };
        CommandItem item = CommandItem::make(QString::fromLatin1(each.title), each.shortcut, enabled(),
                               [enabled, edit, action = each.action] {
                                   if (enabled())
                                       edit(action);
                               });
        item.enabledNow = enabled;
        menu.items.push_back(std::move(item));
    }
    menu.items.push_back(CommandItem::separator());
    // Items after the text-editing ones go here.
    menu.items.push_back(CommandItem::make(QStringLiteral("Dictate"), commandKeys(Qt::CTRL | Qt::Key_D), bool(m_focus.dictate),
                                    runIfSet(m_focus.dictate)));
    if (m_hooks.openSettings) {
        menu.items.push_back(CommandItem::separator());
        menu.items.push_back(CommandItem::make(QStringLiteral("Settings…"), commandKeys(Qt::CTRL | Qt::Key_Comma), true,
                                        runIfSet(m_hooks.openSettings)));
    }
    return menu;
}

CommandMenu QuorlCommands::viewMenu() const
{
    AppModel &session = target();
    CommandMenu menu{QStringLiteral("View"), SectionShortcuts::items(session)};
    auto &items = menu.items;
    items.push_back(CommandItem::separator());
    for (CommandItem &item : SectionShortcuts::untabbedItems(session))
        items.push_back(std::move(item));
    items.push_back(CommandItem::separator());
    // The project manager's items go here.
    const bool hasProject = session.project().has_value();
    CommandItem dock = CommandItem::make(QStringLiteral("Project Manager"), commandKeys(Qt::CTRL | Qt::Key_0), hasProject,
                           actingOn(session, [](AppModel &model) { toggleProjectManagerDock(model); }));
    dock.toolTip = QStringLiteral("Show or hide the docked project manager");
    items.push_back(std::move(dock));
    // Absent while the application has no project-manager window.
    if (m_hooks.openProjectManagerWindow)
        items.push_back(CommandItem::make(QStringLiteral("Project Manager Window"),
                                   commandKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_0), hasProject,
                                   actingOn(session, m_hooks.openProjectManagerWindow)));
    items.push_back(CommandItem::separator());
    const auto reload = actingOn(session, [](AppModel &model) { model.reloadWorkspace(); });
    items.push_back(CommandItem::make(QStringLiteral("Reload"), commandKeys(Qt::CTRL | Qt::Key_R), true, reload));
    CommandItem force = CommandItem::make(QStringLiteral("Force Reload"), commandKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_R), true, reload);
    force.toolTip = QStringLiteral("Reload the current native view; there is no renderer cache");
    items.push_back(std::move(force));
    return menu;
}

CommandMenu QuorlCommands::conversationMenu() const
{
    AppModel &session = target();
    CommandMenu menu{QStringLiteral("Conversation"), {}};
    auto &items = menu.items;
    // The person's conversations run on the agent they ask for; each item
    // says which, as role conversations stay on Claude.
    items.push_back(CommandItem::make(QStringLiteral("New Conversation"), commandKeys(Qt::CTRL | Qt::ALT | Qt::Key_N),
                               session.project().has_value(),
                               actingOn(session, [](AppModel &model) { model.newConversation(Provider::claude); })));
    items.push_back(CommandItem::make(QStringLiteral("New Codex Conversation"),
                               commandKeys(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_N), session.project().has_value(),
                               actingOn(session, [](AppModel &model) { model.newConversation(Provider::codex); })));
    const auto &find = m_focus.findInTranscript;
    items.push_back(CommandItem::make(QStringLiteral("Find in Conversation…"), commandKeys(Qt::CTRL | Qt::Key_F), bool(find),
                               runIfSet(find)));
    items.push_back(CommandItem::separator());
    for (const ConversationMenuItem &each : ConversationMenuActions::itemsFor(m_focus.conversationCommands.get()))
        items.push_back(conversationItem(each));
    return menu;
}

CommandMenu QuorlCommands::terminalMenu() const
{
    AppModel &session = target();
    CommandMenu menu{QStringLiteral("Terminal"), {}};
    auto &items = menu.items;
    items.push_back(CommandItem::make(QStringLiteral("Open Terminal"), commandKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_T), true,
                               actingOn(session, [](AppModel &model) { model.startTerminal(); })));
    items.push_back(CommandItem::make(QStringLiteral("Open Shared View"), {}, true,
                               actingOn(session, [](AppModel &model) { model.popOutTerminal(); })));
    items.push_back(CommandItem::make(QStringLiteral("Stop Terminal"), {}, true,
                               actingOn(session, [](AppModel &model) { model.stopFocusedTerminal(); })));
    // The code runs are the whole application's, whichever window is in
    // front.
    const auto &runs = m_root.shared().codeRunSessions();
    if (!runs.empty()) {
        std::vector<CommandItem> entries;
        for (const auto &run : runs) {
            const std::weak_ptr<TerminalSession> weak = run;
            entries.push_back(CommandItem::make(QString::fromStdString(run->title()), {}, true,
                                         actingOn(m_root, [weak](AppModel &root) {
                                             if (const auto alive = weak.lock())
                                                 root.reopenCodeTerminal(alive);
                                         })));
        }
        items.push_back(CommandItem::separator());
        items.push_back(CommandItem::submenu(QStringLiteral("Code runs"), std::move(entries)));
    }
    return menu;
}

CommandMenu QuorlCommands::windowMenu() const
{
    CommandMenu menu{QStringLiteral("Window"), {}};
    auto &items = menu.items;
    items.push_back(CommandItem::make(QStringLiteral("Minimise"), commandKeys(Qt::CTRL | Qt::Key_M), bool(m_focus.minimise),
                               runIfSet(m_focus.minimise)));
    items.push_back(CommandItem::make(QStringLiteral("Close Window"), commandKeys(Qt::CTRL | Qt::Key_W),
                                      bool(m_focus.close), runIfSet(m_focus.close)));
    items.push_back(CommandItem::separator());
    for (const CommandWindow &window : m_focus.windows) {
        CommandItem item = CommandItem::make(window.title, {}, true, runIfSet(window.raise));
        // The window in front carries the checkmark; the others no box.
        if (window.active)
            item.checked = true;
        items.push_back(std::move(item));
    }
    items.push_back(CommandItem::separator());
    // The floating panel is the whole application's: the root's settings,
    // whichever window is in front.
    const bool shown = m_root.shared().settings().showProjectPanel;
    CommandItem panel = CommandItem::make(QStringLiteral("Project Panel"), commandKeys(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_P),
                            true, actingOn(m_root, [](AppModel &root) {
                                AppSettings settings = root.shared().settings();
                                settings.showProjectPanel = !settings.showProjectPanel;
                                if (settings != root.shared().settings())
                                    root.shared().setSettings(std::move(settings));
                            }));
    panel.checked = shown;
    items.push_back(std::move(panel));
    return menu;
}

CommandMenu QuorlCommands::helpMenu() const
{
    CommandMenu menu{QStringLiteral("Help"), {}};
    const auto window = [this, &menu](const char *title, const char *scene) {
        const QString id = QString::fromLatin1(scene);
        if (m_hooks.hasScene && m_hooks.hasScene(id) && m_hooks.openScene)
            menu.items.push_back(CommandItem::make(QString::fromUtf8(title), {}, true, [open = m_hooks.openScene, id] { open(id); }));
    };
    window("Guide", "app-guide");
    window("Slash Commands", "app-commands");
    menu.items.push_back(CommandItem::separator());
    window("Send Feedback…", "app-feedback");
    menu.items.push_back(CommandItem::separator());
    // The update item follows About.
    menu.items.push_back(CommandItem::make(QStringLiteral("About Quorl"), {}, bool(m_hooks.about), runIfSet(m_hooks.about)));
    if (UpdateController *updates = m_hooks.updates) {
        const UpdateStatus::Kind kind = updates->status().kind;
        const bool ready = kind == UpdateStatus::Kind::ready;
        const bool enabled = kind != UpdateStatus::Kind::disabled && kind != UpdateStatus::Kind::checking
                             && kind != UpdateStatus::Kind::downloading;
        menu.items.push_back(CommandItem::make(ready ? QStringLiteral("Relaunch to Update…") : QStringLiteral("Check for Updates…"),
                                        {}, enabled, [updates = QPointer<UpdateController>(updates)] {
                                            if (updates)
                                                updates->checkForUpdates();
                                        }));
    }
    return menu;
}

bool QuorlCommands::isDesktopReserved(const QKeySequence &sequence)
{
    if (sequence.count() != 1)
        return false;
    const QKeyCombination combination = sequence[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    if (!modifiers.testFlag(Qt::ControlModifier) || !modifiers.testFlag(Qt::AltModifier))
        return false;
    const Qt::Key key = combination.key();
    // Desktops move windows and workspaces with Shift added too.
    const bool exact = modifiers == (Qt::ControlModifier | Qt::AltModifier);
    switch (key) {
    case Qt::Key_Delete:
    case Qt::Key_T:
    case Qt::Key_L:
        return exact;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return key >= Qt::Key_F1 && key <= Qt::Key_F35;
    }
}

} // namespace quorl
