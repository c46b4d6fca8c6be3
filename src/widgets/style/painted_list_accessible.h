#pragma once

#include "widgets/style/assistive_roles.h"

#include <QAccessibleWidget>

#include <map>
#include <string>
#include <unordered_map>

namespace quorl {

// A painted list's items, kept as a child of the list widget, where the
// list's accessible interface finds them.
class PaintedItemsHolder final : public QObject {
public:
    PaintedItemsHolder(QWidget &list, PaintedItems items);

    const PaintedItems items;

    static const PaintedItemsHolder *of(const QObject &list);
};

// What assistive technology reads of a painted list: its items, made the
// first time each is asked for and kept by key, then the widgets it holds.
class PaintedListAccessible final : public QAccessibleWidget {
public:
    PaintedListAccessible(QWidget *list, PaintedItems items);
    ~PaintedListAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    const PaintedItems &items() const { return m_items; }
    // Where the item of the key stands now, looked for from where it stood
    // last; -1 once it is gone.
    int placeOf(const std::string &key, int last) const;

private:
    // Reads every item's key again, and whether an item read before is gone.
    void readPlaces() const;
    // Lets the items gone go: never while one of them is being read.
    void forgetGone() const;

    PaintedItems m_items;
    // The items read so far, by key: each keeps its id while it stays.
    mutable std::map<std::string, QAccessible::Id> m_read;
    mutable std::unordered_map<std::string, int> m_places;
    mutable bool m_someGone = false;
};

} // namespace quorl
