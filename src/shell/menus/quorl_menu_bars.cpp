#include "shell/menus/quorl_menu_bars.h"

#include "app/conversations/conversation_commands.h"
#include "app/model/app_model.h"
#include "conversations/views/composer/composer_editor.h"
#include "conversations/views/composer/conversation_composer_footer.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "platform/views/focused_values.h"
#include "shell/documents/native_document.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace quorl {

namespace {

const QString barName = QStringLiteral("quorlMenuBar");

// Windows of their own, not dialogs, menus or tool tips.
bool isMenuWindow(const QWidget *widget)
{
    return widget && widget->isWindow() && widget->windowType() == Qt::Window && !qobject_cast<const QMenu *>(widget);
}

// The menus as the bars last drew them. A drawn item finds its action here
// by its place when it is chosen, so a rebuild that changes nothing a person
// sees keeps the bars as they are and still acts on what is in front now.
using ShownMenus = std::shared_ptr<std::vector<CommandMenu>>;
using ItemPlace = std::vector<std::size_t>;

const CommandItem *itemAt(const std::vector<CommandMenu> &menus, const ItemPlace &place)
{
    if (place.size() < 2 || place.front() >= menus.size())
        return nullptr;
    const std::vector<CommandItem> *items = &menus[place.front()].items;
    const CommandItem *item = nullptr;
    for (std::size_t depth = 1; depth < place.size(); ++depth) {
        if (place[depth] >= items->size())
            return nullptr;
        item = &(*items)[place[depth]];
        items = &item->items;
    }
    return item;
}

bool looksAlike(const std::vector<CommandItem> &shown, const std::vector<CommandItem> &built)
{
    return std::equal(shown.begin(), shown.end(), built.begin(), built.end(),
                      [](const CommandItem &a, const CommandItem &b) {
                          return a.kind == b.kind && a.title == b.title && a.shortcut == b.shortcut
                                 && a.enabled == b.enabled && a.checked == b.checked && a.toolTip == b.toolTip
                                 && bool(a.enabledNow) == bool(b.enabledNow) && looksAlike(a.items, b.items);
                      });
}

bool looksAlike(const std::vector<CommandMenu> &shown, const std::vector<CommandMenu> &built)
{
    return std::equal(shown.begin(), shown.end(), built.begin(), built.end(),
                      [](const CommandMenu &a, const CommandMenu &b) {
                          return a.title == b.title && looksAlike(a.items, b.items);
                      });
}

void fillMenu(QMenu &menu, const std::vector<CommandItem> &items, const ItemPlace &place, const ShownMenus &shown)
{
    std::vector<std::pair<QPointer<QAction>, ItemPlace>> live;
    for (std::size_t index = 0; index < items.size(); ++index) {
        const CommandItem &item = items[index];
        ItemPlace here = place;
        here.push_back(index);
        switch (item.kind) {
        case CommandItem::Kind::separator:
            menu.addSeparator();
            break;
        case CommandItem::Kind::submenu: {
            QMenu *submenu = menu.addMenu(item.title);
            fillMenu(*submenu, item.items, here, shown);
            submenu->menuAction()->setEnabled(!item.items.empty());
            break;
        }
        case CommandItem::Kind::action: {
            QAction *action = menu.addAction(item.title);
            action->setShortcut(item.shortcut);
            action->setEnabled(item.enabled);
            action->setToolTip(item.toolTip.isEmpty() ? item.title : item.toolTip);
            if (item.checked) {
                action->setCheckable(true);
                action->setChecked(*item.checked);
            }
            QObject::connect(action, &QAction::triggered, action, [shown, here, action] {
                const CommandItem *now = itemAt(*shown, here);
                // The checkmark shows the model's state, not the click's
                // toggle; the model's change, if any, draws it anew.
                if (now && now->checked)
                    action->setChecked(*now->checked);
                // A copy: what the action does may lead to the menus being
                // built again.
                const std::function<void()> run = now ? now->action : nullptr;
                if (run)
                    run();
            });
            if (item.enabledNow)
                live.emplace_back(action, here);
            break;
        }
        }
    }
    menu.setToolTipsVisible(true);
    if (!live.empty())
        QObject::connect(&menu, &QMenu::aboutToShow, &menu, [live, shown] {
            for (const auto &[action, here] : live) {
                const CommandItem *now = itemAt(*shown, here);
                if (action && now && now->enabledNow)
                    action->setEnabled(now->enabledNow());
            }
        });
}

// Alt and a letter opens each menu: the first letter of a title that no
// menu before it took, so no two menus share one.
QString withMnemonic(const QString &title, QString &taken)
{
    for (qsizetype index = 0; index < title.size(); ++index) {
        const QChar letter = title[index].toLower();
        if (!letter.isLetter() || taken.contains(letter))
            continue;
        taken += letter;
        QString marked = title;
        marked.insert(index, QLatin1Char('&'));
        return marked;
    }
    return title;
}

void fillBar(QMenuBar &bar, const ShownMenus &shown)
{
    const auto old = bar.findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
    bar.clear();
    qDeleteAll(old);
    QString taken;
    for (std::size_t index = 0; index < shown->size(); ++index) {
        const CommandMenu &each = (*shown)[index];
        QMenu *menu = bar.addMenu(withMnemonic(each.title, taken));
        fillMenu(*menu, each.items, {index}, shown);
    }
}

// What the focused text widget can do now.
struct TextTarget {
    QPointer<QLineEdit> line;
    QPointer<QTextEdit> rich;
    QPointer<QPlainTextEdit> plain;

    bool can(TextEditAction action) const
    {
        if (line) {
            const bool writable = !line->isReadOnly();
            switch (action) {
            case TextEditAction::undo:
                return writable && line->isUndoAvailable();
            case TextEditAction::redo:
                return writable && line->isRedoAvailable();
            case TextEditAction::cut:
                return writable && line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
            case TextEditAction::copy:
                return line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
            case TextEditAction::paste:
                return writable;
            case TextEditAction::selectAll:
                return !line->text().isEmpty();
            }
        }
        QTextDocument *document = rich ? rich->document() : plain ? plain->document() : nullptr;
        if (!document)
            return false;
        const bool writable = rich ? !rich->isReadOnly() : !plain->isReadOnly();
        const bool selected = rich ? rich->textCursor().hasSelection() : plain->textCursor().hasSelection();
        switch (action) {
        case TextEditAction::undo:
            return writable && document->isUndoAvailable();
        case TextEditAction::redo:
            return writable && document->isRedoAvailable();
        case TextEditAction::cut:
            return writable && selected;
        case TextEditAction::copy:
            return selected;
        case TextEditAction::paste:
            return writable && (rich ? rich->canPaste() : plain->canPaste());
        case TextEditAction::selectAll:
            return !document->isEmpty();
        }
        return false;
    }

    template<typename Editor>
    static void perform(Editor &editor, TextEditAction action)
    {
        switch (action) {
        case TextEditAction::undo:
            editor.undo();
            break;
        case TextEditAction::redo:
            editor.redo();
            break;
        case TextEditAction::cut:
            editor.cut();
            break;
        case TextEditAction::copy:
            editor.copy();
            break;
        case TextEditAction::paste:
            editor.paste();
            break;
        case TextEditAction::selectAll:
            editor.selectAll();
            break;
        }
    }

    void run(TextEditAction action) const
    {
        if (line)
            perform(*line, action);
        else if (rich)
            perform(*rich, action);
        else if (plain)
            perform(*plain, action);
    }
};

// The item whose shortcut the key is and that acts from any window.
const CommandItem *everyWindowItem(const std::vector<CommandItem> &items, const QKeySequence &keys)
{
    for (const CommandItem &item : items) {
        if (item.kind == CommandItem::Kind::submenu) {
            if (const CommandItem *found = everyWindowItem(item.items, keys))
                return found;
        } else if (item.everyWindow && item.enabled && item.shortcut == keys) {
            return &item;
        }
    }
    return nullptr;
}

QString shownTitle(const QWidget *window)
{
    QString title = window->windowTitle();
    title.remove(QStringLiteral("[*]"));
    return title.trimmed().isEmpty() ? QStringLiteral("Quorl") : title;
}

} // namespace

QuorlMenuBars::QuorlMenuBars(QuorlCommands &commands, QObject *parent)
    : QObject(parent), m_commands(commands), m_tracker(new FocusedValueTracker(this))
{
    connect(&commands, &QuorlCommands::changed, this, &QuorlMenuBars::schedule);
    connect(m_tracker, &FocusedValueTracker::changed, this, &QuorlMenuBars::schedule);
    connect(qApp, &QApplication::focusChanged, this, &QuorlMenuBars::schedule);
    qApp->installEventFilter(this);
    for (QWidget *window : QApplication::topLevelWidgets())
        if (isMenuWindow(window) && window->isVisible())
            attach(window);
    rebuild();
}

QuorlMenuBars::~QuorlMenuBars()
{
    qApp->removeEventFilter(this);
    for (const QPointer<QMenuBar> &bar : m_bars)
        delete bar.data();
}

void QuorlMenuBars::fill(QMenuBar &bar, std::vector<CommandMenu> menus)
{
    fillBar(bar, std::make_shared<std::vector<CommandMenu>>(std::move(menus)));
}

CommandFocus QuorlMenuBars::focusOf(QWidget *window)
{
    CommandFocus focus;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!isMenuWindow(widget) || !widget->isVisible())
            continue;
        QPointer<QWidget> shown(widget);
        focus.windows.push_back({shownTitle(widget), widget == window, [shown] {
                                     if (!shown)
                                         return;
                                     if (shown->isMinimized())
                                         shown->showNormal();
                                     shown->raise();
                                     shown->activateWindow();
                                 }});
    }
    if (!window)
        return focus;
    const FocusedValues values = focusedValuesOf(window);
    focus.projectSession = values.projectSession;
    focus.conversationCommands = values.conversationCommands;
    focus.governanceEditor = values.governanceEditor;
    if (values.transcriptViewport) {
        QPointer<TranscriptViewport> viewport(values.transcriptViewport);
        focus.findInTranscript = [viewport] {
            if (viewport)
                viewport->find();
        };
    }
    if (auto *document = qobject_cast<NativeDocument *>(window)) {
        QPointer<NativeDocument> shown(document);
        focus.document = CommandFocus::Document{
            [shown] {
                if (shown)
                    shown->saveShowingFailure();
            },
            [shown] {
                if (shown)
                    shown->askAndSaveAs();
            },
            [shown] {
                if (shown)
                    shown->revertAsking();
            },
        };
    }
    if (values.conversationCommands && values.conversationCommands->model && values.conversationCommands->runtime
        && values.composerEditor) {
        QPointer<AppModel> model = values.conversationCommands->model;
        std::weak_ptr<ConversationRuntime> runtime = values.conversationCommands->runtime;
        QPointer<ComposerEditorHandle> editor(values.composerEditor);
        focus.dictate = [model, runtime, editor] {
            const std::shared_ptr<ConversationRuntime> shown = runtime.lock();
            if (model && shown && editor)
                ConversationComposerFooter::dictate(*model, *shown, *editor);
        };
    }
    QWidget *focused = window->focusWidget();
    TextTarget text{qobject_cast<QLineEdit *>(focused), qobject_cast<QTextEdit *>(focused),
                    qobject_cast<QPlainTextEdit *>(focused)};
    if (text.line || text.rich || text.plain) {
        focus.canEdit = [text](TextEditAction action) { return text.can(action); };
        focus.edit = [text](TextEditAction action) { text.run(action); };
    }
    QPointer<QWidget> front(window);
    focus.minimise = [front] {
        if (front)
            front->showMinimized();
    };
    // Every window closes as its decoration closes it; the last one to go
    // asks the quit guard as that does.
    if (isMenuWindow(window))
        focus.close = [front] {
            if (front)
                front->close();
        };
    return focus;
}

QMenuBar *QuorlMenuBars::barOf(const QWidget *window) const
{
    if (!window)
        return nullptr;
    return window->findChild<QMenuBar *>(barName, Qt::FindDirectChildrenOnly);
}

void QuorlMenuBars::attach(QWidget *window)
{
    if (barOf(window))
        return;
    auto *bar = new QMenuBar(window);
    bar->setObjectName(barName);
    if (auto *main = qobject_cast<QMainWindow *>(window)) {
        main->setMenuBar(bar);
    } else if (QLayout *layout = window->layout()) {
        layout->setMenuBar(bar);
    } else {
        // A window without a layout has no room kept for a bar.
        delete bar;
        return;
    }
    std::erase_if(m_bars, [](const QPointer<QMenuBar> &kept) { return !kept; });
    m_bars.emplace_back(bar);
    if (!m_shown)
        m_shown = std::make_shared<std::vector<CommandMenu>>(m_commands.menus());
    fillBar(*bar, m_shown);
    // A window's least size is its content's: the bar comes on top of it,
    // so the content never overflows the bottom edge at the least size.
    if (window->minimumHeight() > 0)
        window->setMinimumHeight(window->minimumHeight() + bar->sizeHint().height());
}

bool QuorlMenuBars::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowTitleChange:
    case QEvent::WindowStateChange: {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!isMenuWindow(widget))
            break;
        if (event->type() == QEvent::Show)
            attach(widget);
        schedule();
        break;
    }
    case QEvent::KeyPress: {
        // A sheet or dialog carries no bar, and the bar of the window under
        // it is blocked while it shows: the items that act from anywhere
        // are run from here.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !m_shown || barOf(widget->window()))
            break;
        const auto *key = static_cast<QKeyEvent *>(event);
        for (const CommandMenu &menu : *m_shown) {
            if (const CommandItem *item = everyWindowItem(menu.items, QKeySequence(key->keyCombination()))) {
                // A copy: the action may lead to the menus being built again.
                const std::function<void()> run = item->action;
                if (run)
                    run();
                return true;
            }
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void QuorlMenuBars::schedule()
{
    if (std::exchange(m_scheduled, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        rebuild();
    });
}

void QuorlMenuBars::rebuild()
{
    // A menu being looked at is not pulled away: the bars are drawn again
    // once it closes.
    if (auto *open = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        if (m_waitingOn != open) {
            m_waitingOn = open;
            connect(open, &QMenu::aboutToHide, this, [this] {
                m_waitingOn.clear();
                schedule();
            }, Qt::SingleShotConnection);
        }
        return;
    }
    // What a window publishes can change without a signal (a conversation
    // view showing another conversation), so the focus is read afresh.
    m_commands.takeFocus(focusOf(QApplication::activeWindow()));
    std::vector<CommandMenu> menus = m_commands.menus();
    std::erase_if(m_bars, [](const QPointer<QMenuBar> &kept) { return !kept; });
    // A conversation in front announces each streamed line; the bars are
    // drawn again only when what they show changed.
    if (m_shown && looksAlike(*m_shown, menus)) {
        *m_shown = std::move(menus);
        return;
    }
    m_shown = std::make_shared<std::vector<CommandMenu>>(std::move(menus));
    for (const QPointer<QMenuBar> &bar : m_bars)
        fillBar(*bar, m_shown);
}

} // namespace quorl
