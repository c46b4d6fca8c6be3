#include "widgets/buttons/tab_accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>

#include <mutex>

namespace quorl {
namespace {

const char *const tabProperty = "quorlPageTab";
const char *const tabListProperty = "quorlPageTabList";

class TabAccessible final : public QAccessibleWidget {
public:
    explicit TabAccessible(QAbstractButton *button) : QAccessibleWidget(button, QAccessible::PageTab)
    {
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = button()->isChecked();
        state.checkable = false;
        state.checked = false;
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &action) override
    {
        if (action == pressAction() && button()->isEnabled())
            button()->click();
    }

private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

QAccessibleInterface *tabInterfaces(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (object->property(tabProperty).toBool())
        if (auto *button = qobject_cast<QAbstractButton *>(object))
            return new TabAccessible(button);
    if (object->property(tabListProperty).toBool())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::PageTabList);
    return nullptr;
}

} // namespace

void announceAsTab(QAbstractButton &button)
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(tabInterfaces); });
    button.setProperty(tabProperty, true);
    if (QWidget *list = button.parentWidget())
        list->setProperty(tabListProperty, true);
    // The selection is what changes for a tab, not a check mark.
    QObject::connect(&button, &QAbstractButton::toggled, &button, [&button] {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(&button, changed);
        QAccessible::updateAccessibility(&event);
    });
}

} // namespace quorl
