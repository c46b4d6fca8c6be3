#include "workspace_kit/page_bar.h"

#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/page_bar_face.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>

namespace quorl::PageBar {

namespace {

FaceButton *faceButton(FaceButton::Look look, std::function<void()> action, QWidget *parent)
{
    auto *button = new FaceButton(std::move(look), parent);
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

// The menu of a choice or a filter, made afresh from the page's values each
// time it opens, so the check marks are those of the selection now.
void openMenu(FaceButton *button, const OptionChoice &choice, const std::optional<QString> &any,
              const std::function<bool()> &absent, const std::function<void()> &chooseAny)
{
    auto *menu = new QMenu(button);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (any) {
        QAction *item = menu->addAction(*any);
        item->setCheckable(true);
        item->setChecked(absent());
        QObject::connect(item, &QAction::triggered, button, [button, chooseAny] {
            chooseAny();
            button->update();
        });
        menu->addSeparator();
    }
    for (int index = 0; index < choice.labels.size(); ++index) {
        QAction *item = menu->addAction(choice.labels[index]);
        item->setCheckable(true);
        item->setChecked(choice.selected(index));
        QObject::connect(item, &QAction::triggered, button, [button, choose = choice.choose, index] {
            choose(index);
            button->update();
        });
    }
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

QString shownLabel(const OptionChoice &choice, const QString &otherwise)
{
    for (int index = 0; index < choice.labels.size(); ++index)
        if (choice.selected(index))
            return choice.labels[index];
    return otherwise;
}

QWidget *menuControl(OptionChoice choice, std::optional<QString> any, std::function<bool()> absent,
                     std::function<void()> chooseAny, QWidget *parent)
{
    FaceButton::Look look;
    look.titles = choice.labels;
    if (any)
        look.titles.prepend(*any);
    look.shown = [choice, any] { return shownLabel(choice, any.value_or(QString())); };
    look.chevron = true;
    auto *button = new FaceButton(std::move(look), parent);
    if (any)
        setAssistiveName(*button, *any);
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [button, choice = std::move(choice), any = std::move(any), absent = std::move(absent),
                      chooseAny = std::move(chooseAny)] { openMenu(button, choice, any, absent, chooseAny); });
    return button;
}

} // namespace

QWidget *action(const QString &title, const QString &symbol, std::function<void()> action, QWidget *parent)
{
    FaceButton::Look look;
    look.symbol = symbol;
    look.symbolSize = 11;
    look.title = title;
    return faceButton(std::move(look), std::move(action), parent);
}

QWidget *newButton(const QString &title, std::function<void()> action, QWidget *parent)
{
    return PageBar::action(title, QStringLiteral("plus"), std::move(action), parent);
}

QWidget *newMenu(const QString &title, const QStringList &kinds, std::function<void(int)> make, QWidget *parent)
{
    FaceButton::Look look;
    look.symbol = QStringLiteral("plus");
    look.symbolSize = 11;
    look.title = title;
    look.chevron = true;
    auto *button = new FaceButton(std::move(look), parent);
    QObject::connect(button, &QAbstractButton::clicked, button, [button, kinds, make = std::move(make)] {
        auto *menu = new QMenu(button);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (int index = 0; index < kinds.size(); ++index)
            QObject::connect(menu->addAction(kinds[index]), &QAction::triggered, button, [make, index] { make(index); });
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
    return button;
}

QWidget *icon(const QString &symbol, const QString &help, std::optional<QColor> colour, std::function<void()> action,
              QWidget *parent)
{
    FaceButton::Look look;
    look.symbol = symbol;
    look.symbolSize = 12;
    look.symbolColour = colour;
    FaceButton *button = faceButton(std::move(look), std::move(action), parent);
    button->setToolTip(help);
    setAssistiveName(*button, help);
    return button;
}

QWidget *toggle(const QString &title, Binding<bool> isOn, QWidget *parent)
{
    FaceButton::Look look;
    look.title = title;
    look.on = isOn.get;
    FaceButton *button = faceButton(std::move(look), {}, parent);
    // Checked only so assistive technology reads the on state as selected;
    // the look always comes from the page's value.
    button->setCheckable(true);
    button->setChecked(isOn.get());
    QObject::connect(button, &QAbstractButton::clicked, button, [button, isOn] {
        isOn.set(!isOn.get());
        button->setChecked(isOn.get());
        button->update();
    });
    return button;
}

QWidget *note(const QString &symbol, const QString &text, const QString &help, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    const QFont font = QuorlTheme::font(11);
    if (!symbol.isEmpty()) {
        layout->addWidget(new SymbolView(symbol, 11, LifecycleStyle::mutedForeground, row), 0, Qt::AlignVCenter);
    }
    auto *label = new ThemedLabel(text, LifecycleStyle::mutedForeground, font, row);
    label->setWordWrap(false);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    layout->addWidget(label, 0, Qt::AlignVCenter);
    row->setToolTip(help);
    row->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return row;
}

QWidget *choice(OptionChoice choice, QWidget *parent)
{
    return menuControl(std::move(choice), std::nullopt, {}, {}, parent);
}

QWidget *filter(OptionChoice choice, const QString &any, std::function<bool()> absent, std::function<void()> chooseAny,
                QWidget *parent)
{
    return menuControl(std::move(choice), any, std::move(absent), std::move(chooseAny), parent);
}

QWidget *filter(Binding<std::optional<QString>> selection, const QString &any, const QStringList &options,
                QWidget *parent)
{
    Options<QString> pairs;
    for (const QString &option : options)
        pairs.emplace_back(option, option);
    return filter<QString>(std::move(selection), any, pairs, parent);
}

} // namespace quorl::PageBar
