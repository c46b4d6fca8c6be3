#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <ostream>

namespace quorl::testing {

// The first control of `part`, itself counted, that Tab reaches, shown and
// enabled: the one a test puts the keyboard on.
inline QWidget *firstShownControl(QWidget &part)
{
    QList<QWidget *> all = part.findChildren<QWidget *>();
    all.prepend(&part);
    for (QWidget *each : all)
        if ((each->focusPolicy() & Qt::TabFocus) && each->isVisible() && each->isEnabled())
            return each;
    return nullptr;
}

// What a control is, which tells the one standing in its place once its
// part has been drawn anew.
struct ControlLook {
    explicit ControlLook(const QWidget &control)
        : kind(QString::fromLatin1(control.metaObject()->className())), name(control.objectName())
    {
    }
    bool operator==(const ControlLook &) const = default;

    QString kind;
    QString name;
};

inline void PrintTo(const ControlLook &look, std::ostream *out)
{
    *out << look.kind.toStdString() << " \"" << look.name.toStdString() << '"';
}

} // namespace quorl::testing
