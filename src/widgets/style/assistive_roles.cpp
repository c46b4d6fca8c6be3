#include "widgets/style/assistive_roles.h"

#include "widgets/style/assistive_names.h"
#include "widgets/style/choice_keys.h"
#include "widgets/style/painted_list_accessible.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>

#include <mutex>
#include <vector>

namespace quorl {
namespace {

const char *const roleProperty = "quorlAssistiveRole";

const char *const disclosureProperty = "quorlAssistiveDisclosure";

const char *const activationName = "keyActivation";

const char *const settingValueName = "settingValue";

const char *const chosenName = "chosenState";

// What a painted control reads out that Qt cannot see in it, kept as a
// named child of the control, where its accessible interface finds it.
template<typename Signature, const char *const *Name>
class Attached final : public QObject {
public:
    Attached(QWidget &control, std::function<Signature> read) : QObject(&control), read(std::move(read))
    {
        setObjectName(QLatin1String(*Name));
    }

    const std::function<Signature> read;

    static const Attached *of(const QObject &control)
    {
        return control.findChild<const Attached *>(QLatin1String(*Name), Qt::FindDirectChildrenOnly);
    }
};

// Whether a painted choice that is no button is chosen.
using ChosenState = Attached<bool(), &chosenName>;
// The value a painted setting shows.
using SettingValue = Attached<QString(), &settingValueName>;

// The keys of a painted control that the mouse presses: a child of the
// control, which the row's accessible interface finds for its press.
// Return and Enter run it as Space does: a painted control outside a
// dialog has no default button to hand Return to.
class KeyActivation final : public QObject {
public:
    KeyActivation(QWidget &control, std::function<void()> activate)
        : QObject(&control), m_activate(std::move(activate))
    {
        setObjectName(QLatin1String(activationName));
        control.installEventFilter(this);
    }

    void activate() const
    {
        if (m_activate)
            m_activate();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *press = static_cast<QKeyEvent *>(event);
        const int key = press->key();
        // Enter comes from the keypad, which marks its keys so.
        if ((press->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier
            || (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space))
            return false;
        activate();
        return true;
    }

private:
    std::function<void()> m_activate;
};

class RoleAccessible final : public QAccessibleWidget {
public:
    RoleAccessible(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            if (const SettingValue *value = SettingValue::of(*widget()))
                return value->read();
        QString text = QAccessibleWidget::text(kind);
        // A disclosure named by nothing else is named by the title it shows.
        if (kind == QAccessible::Name && text.isEmpty() && widget()->property(disclosureProperty).toBool())
            if (const auto *title = widget()->findChild<const QLabel *>())
                text = title->text();
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // A disclosure reads as expanded or collapsed, never as checked.
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget());
            button && widget()->property(disclosureProperty).toBool()) {
            state.checkable = false;
            state.checked = false;
            state.expandable = true;
            state.expanded = button->isChecked();
            state.collapsed = !button->isChecked();
            return state;
        }
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget()); button && role() == QAccessible::PageTab) {
            state.selectable = true;
            state.selected = button->isChecked();
            state.checkable = false;
            state.checked = false;
        }
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget());
            button && role() == QAccessible::RadioButton) {
            state.checkable = true;
            state.checked = button->isChecked();
        }
        if (const ChosenState *choice = ChosenState::of(*widget()); choice && role() == QAccessible::RadioButton) {
            state.checkable = true;
            state.checked = choice->read();
        }
        // A toggle reads as a button held pressed while it is on.
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget());
            button && role() == QAccessible::Button) {
            state.checkable = true;
            state.checked = button->isChecked();
            state.pressed = button->isChecked();
        }
        return state;
    }

    QStringList actionNames() const override
    {
        return role() == QAccessible::PageTabList ? QStringList() : QStringList{pressAction()};
    }

    void doAction(const QString &action) override
    {
        if (action != pressAction() || !widget()->isEnabled())
            return;
        if (auto *button = qobject_cast<QAbstractButton *>(widget()))
            button->click();
        else if (const auto *row = widget()->findChild<KeyActivation *>(QLatin1String(activationName),
                                                                       Qt::FindDirectChildrenOnly))
            row->activate();
    }
};

// Whether the widget is a window that Qt itself reads as a filler: one
// whose nearest class of Qt's own is a plain widget or frame, not a dialog,
// a main window or a menu, which Qt names itself.
bool isPlainWindow(const QWidget &widget)
{
    if (!widget.isWindow() || widget.windowType() != Qt::Window)
        return false;
    const QMetaObject *type = widget.metaObject();
    while (type && QLatin1StringView(type->className()).startsWith(QLatin1String("quorl::")))
        type = type->superClass();
    return type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject;
}

// Such a widget asked for before it has a parent (a cell made on its own,
// then placed) reads as Qt reads the widget inside a window once placed:
// its interface, kept for the widget's life, is made when first asked.
class PlainWindowAccessible final : public QAccessibleWidget {
public:
    explicit PlainWindowAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Window) {}

    QAccessible::Role role() const override
    {
        if (isPlainWindow(*widget()))
            return QAccessible::Window;
        return qobject_cast<const QFrame *>(widget()) ? QAccessible::Border : QAccessible::Client;
    }
};

// Qt leaves every popup window out of the application's windows, as its
// menus and the lists of its combo boxes are told to assistive technology
// their own way; the kit's popovers (a new item's, a peek's) would be read
// by nobody but for the focus moving into them. Each shown popup of the
// application's own follows the windows.
class ApplicationWithPopovers final : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(popovers().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const std::vector<QWidget *> shown = popovers();
        const auto at = std::size_t(index - windows);
        return at < shown.size() ? QAccessible::queryAccessibleInterface(shown[at]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (const int at = QAccessibleApplication::indexOfChild(child); at >= 0)
            return at;
        const std::vector<QWidget *> shown = popovers();
        for (std::size_t at = 0; child && at < shown.size(); ++at)
            if (child->object() == shown[at])
                return QAccessibleApplication::childCount() + int(at);
        return -1;
    }

private:
    static std::vector<QWidget *> popovers()
    {
        std::vector<QWidget *> shown;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->windowType() == Qt::Popup && window->isVisible() && !qobject_cast<QMenu *>(window)
                && !(window->parentWidget() && qobject_cast<QComboBox *>(window->parentWidget())))
                shown.push_back(window);
        return shown;
    }
};

QAccessibleInterface *roleInterfaces(const QString &, QObject *object)
{
    if (object && object == QCoreApplication::instance() && qobject_cast<QApplication *>(object))
        return new ApplicationWithPopovers;
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(roleProperty);
    if (!role.isValid())
        return isPlainWindow(*static_cast<QWidget *>(object)) ? new PlainWindowAccessible(static_cast<QWidget *>(object))
                                                              : nullptr;
    if (const PaintedItemsHolder *items = PaintedItemsHolder::of(*object))
        return new PaintedListAccessible(static_cast<QWidget *>(object), items->items);
    return new RoleAccessible(static_cast<QWidget *>(object), QAccessible::Role(role.toInt()));
}

void installRoles()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(roleInterfaces); });
}

void giveRole(QWidget &widget, QAccessible::Role role)
{
    installRoles();
    widget.setProperty(roleProperty, int(role));
}

// Tells assistive technology, each time the button toggles, that these
// parts of its state changed.
void announceToggling(QAbstractButton &button, QAccessible::State changed)
{
    QObject::connect(&button, &QAbstractButton::toggled, &button, [&button, changed] {
        QAccessibleStateChangeEvent event(&button, changed);
        QAccessible::updateAccessibility(&event);
    });
}

} // namespace

void announceAsTab(QAbstractButton &button)
{
    giveRole(button, QAccessible::PageTab);
    new KeyActivation(button, [&button] { button.click(); });
    if (QWidget *list = button.parentWidget())
        giveRole(*list, QAccessible::PageTabList);
    // The selection is what changes for a tab, not a check mark. The
    // desktop's bridge reads a tab's selection from selection events alone
    // (it passes a selected state's change by), so the tab chosen is told as
    // added to the selection and the one left as taken out of it, besides
    // its state.
    QAccessible::State changed;
    changed.selected = true;
    announceToggling(button, changed);
    QObject::connect(&button, &QAbstractButton::toggled, &button, [&button](bool chosen) {
        QAccessibleEvent event(&button, chosen ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
        QAccessible::updateAccessibility(&event);
    });
}

void announceAsChoice(QAbstractButton &button)
{
    giveRole(button, QAccessible::RadioButton);
    // What reads as one radio button of a group also keeps to the keys of
    // one.
    keepChoiceInOneStop(button);
    QAccessible::State changed;
    changed.checked = true;
    announceToggling(button, changed);
}

void announceAsChoiceRow(QWidget &row, const QString &name, std::function<bool()> chosen)
{
    giveRole(row, QAccessible::RadioButton);
    setAssistiveName(row, name);
    new ChosenState(row, std::move(chosen));
}

void announceChosenChanged(QWidget &row)
{
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(&row, changed);
    QAccessible::updateAccessibility(&event);
}

void announceAsToggle(QAbstractButton &button)
{
    giveRole(button, QAccessible::Button);
    QAccessible::State changed;
    changed.checked = true;
    changed.pressed = true;
    announceToggling(button, changed);
}

void announceAsDisclosure(QAbstractButton &button, const QString &name)
{
    giveRole(button, QAccessible::Button);
    button.setProperty(disclosureProperty, true);
    setAssistiveName(button, name);
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    announceToggling(button, changed);
}

void announceAsSetting(QWidget &control, const QString &name, std::function<QString()> value)
{
    giveRole(control, QAccessible::ComboBox);
    setAssistiveName(control, name);
    new SettingValue(control, std::move(value));
}

void announceValueChanged(QWidget &control)
{
    const SettingValue *value = SettingValue::of(control);
    if (!value)
        return;
    QAccessibleValueChangeEvent event(&control, value->read());
    QAccessible::updateAccessibility(&event);
}

void announceWindowsAsFrames()
{
    installRoles();
}

void announceAsLink(QWidget &link, const QString &name, std::function<void()> follow)
{
    giveRole(link, QAccessible::Link);
    setAssistiveName(link, name);
    link.setFocusPolicy(Qt::StrongFocus);
    new KeyActivation(link, std::move(follow));
}

void announceAsButton(QWidget &control, const QString &name, std::function<void()> press)
{
    giveRole(control, QAccessible::Button);
    setAssistiveName(control, name);
    control.setFocusPolicy(Qt::StrongFocus);
    new KeyActivation(control, std::move(press));
}

void announceAsPane(QWidget &pane, const QString &name)
{
    giveRole(pane, QAccessible::Pane);
    setAssistiveName(pane, name);
}

void announceAsTerminal(QWidget &terminal, const QString &name)
{
    giveRole(terminal, QAccessible::Terminal);
    setAssistiveName(terminal, name);
}

void announceAsDialog(QWidget &dialog, const QString &name)
{
    giveRole(dialog, QAccessible::Dialog);
    setAssistiveName(dialog, name);
}

void announceAsRow(QWidget &row, const QString &name, std::function<void()> activate)
{
    giveRole(row, QAccessible::ListItem);
    setAssistiveName(row, name);
    row.setFocusPolicy(Qt::StrongFocus);
    new KeyActivation(row, std::move(activate));
}

void announceAsList(QWidget &list, PaintedItems items)
{
    new PaintedItemsHolder(list, std::move(items));
    giveRole(list, QAccessible::List);
}

void announceItemsChanged(QWidget &list, const AnnouncementSink &sink)
{
    QAccessibleEvent event(&list, QAccessible::ObjectReorder);
    if (sink)
        sink(event);
    else
        QAccessible::updateAccessibility(&event);
}

void announceChange(QWidget &shower, const QString &text, Announcement kind, const AnnouncementSink &sink)
{
    const auto send = [&sink](QAccessibleEvent &event) {
        if (sink)
            sink(event);
        else
            QAccessible::updateAccessibility(&event);
    };
    // A new name sends its change to assistive technology itself; the same
    // name again is sent here, as the same result again is news too.
    const bool renamed = shower.accessibleName() != text;
    setAssistiveName(shower, text);
    QAccessibleEvent named(&shower, QAccessible::NameChanged);
    if (sink || !renamed)
        send(named);
    if (kind == Announcement::alert) {
        QAccessibleEvent alert(&shower, QAccessible::Alert);
        send(alert);
    }
}

} // namespace quorl
