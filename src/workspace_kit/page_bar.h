#pragma once

#include "workspace_kit/binding.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace quorl::PageBar {

// The page-bar controls. A page builds them afresh from its own model on
// every redraw; they keep nothing and act only through the closures and
// bindings it passes. Each is a widget of its ideal size, owned by `parent`.

QWidget *action(const QString &title, const QString &symbol, std::function<void()> action, QWidget *parent = nullptr);
// An action with the symbol "plus".
QWidget *newButton(const QString &title, std::function<void()> action, QWidget *parent = nullptr);
// A new button whose click offers what to make: a menu of `kinds`, and
// `make` with the position of the one chosen.
QWidget *newMenu(const QString &title, const QStringList &kinds, std::function<void(int)> make,
                 QWidget *parent = nullptr);
QWidget *icon(const QString &symbol, const QString &help, std::optional<QColor> colour, std::function<void()> action,
              QWidget *parent = nullptr);
QWidget *toggle(const QString &title, Binding<bool> isOn, QWidget *parent = nullptr);
QWidget *note(const QString &symbol, const QString &text, const QString &help, QWidget *parent = nullptr);
// Exactly `width` wide; Return runs `submit` when there is one.
QWidget *search(const QString &placeholder, Binding<QString> text, double width, std::function<void()> submit = {},
                QWidget *parent = nullptr);

// The untyped forms of the value controls: options by position, so a list
// may repeat values and labels.
struct OptionChoice {
    QStringList labels;
    // Whether the option at a position holds the selected value.
    std::function<bool(int)> selected;
    std::function<void(int)> choose;
};
QWidget *segments(OptionChoice choice, QWidget *parent = nullptr);
QWidget *choice(OptionChoice choice, QWidget *parent = nullptr);
// `absent` says whether no filter is chosen; `chooseAny` makes it so.
QWidget *filter(OptionChoice choice, const QString &any, std::function<bool()> absent, std::function<void()> chooseAny,
                QWidget *parent = nullptr);

template<typename T>
using Options = std::vector<std::pair<T, QString>>;

namespace detail {
template<typename T, typename Selected>
OptionChoice optionChoice(const Options<T> &options, Selected selected, std::function<void(T)> set)
{
    OptionChoice result;
    std::vector<T> values;
    for (const auto &[value, label] : options) {
        values.push_back(value);
        result.labels.push_back(label);
    }
    result.selected = [values, selected](int index) { return selected(values[std::size_t(index)]); };
    // An absent filter equals no option.
    result.choose = [values, set = std::move(set)](int index) { set(values[std::size_t(index)]); };
    return result;
}
} // namespace detail

template<typename T>
QWidget *segments(Binding<T> selection, const Options<T> &options, QWidget *parent = nullptr)
{
    auto get = selection.get;
    return segments(detail::optionChoice<T>(options, [get](const T &value) { return get() == value; }, selection.set),
                    parent);
}

template<typename T>
QWidget *choice(Binding<T> selection, const Options<T> &options, QWidget *parent = nullptr)
{
    auto get = selection.get;
    return choice(detail::optionChoice<T>(options, [get](const T &value) { return get() == value; }, selection.set),
                  parent);
}

template<typename T>
QWidget *filter(Binding<std::optional<T>> selection, const QString &any, const Options<T> &options,
                QWidget *parent = nullptr)
{
    auto get = selection.get;
    auto set = selection.set;
    return filter(detail::optionChoice<T>(
                      options, [get](const T &value) { return get() == value; }, [set](T value) { set(value); }),
                  any, [get] { return !get().has_value(); }, [set] { set(std::nullopt); }, parent);
}

// A filter over texts: each text is both an option's value and its label.
QWidget *filter(Binding<std::optional<QString>> selection, const QString &any, const QStringList &options,
                QWidget *parent = nullptr);

} // namespace quorl::PageBar
