#include "widgets/style/painted_list_accessible.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace quorl {
namespace {

// One painted item: it holds its key and finds its place through the list
// each time it is read, so it stays the same item while others come and go.
class PaintedItemAccessible final : public QAccessibleInterface {
public:
    PaintedItemAccessible(QWidget &list, std::string key, int place)
        : m_list(&list), m_key(std::move(key)), m_place(place)
    {
    }

    int place() const
    {
        const PaintedListAccessible *owner = list();
        m_place = owner ? owner->placeOf(m_key, m_place) : -1;
        return m_place;
    }

    bool isValid() const override { return place() >= 0; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_list ? QAccessible::queryAccessibleInterface(m_list.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        const int at = place();
        if (kind != QAccessible::Name || at < 0)
            return {};
        return list()->items().name(at);
    }
    void setText(QAccessible::Text, const QString &) override { }

    QRect rect() const override
    {
        const std::optional<QRect> box = drawn();
        return box ? QRect(m_list->mapToGlobal(box->topLeft()), box->size()) : QRect();
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        const std::optional<QRect> box = drawn();
        state.offscreen = !box || !m_list->isVisible() || !box->intersects(m_list->rect());
        return state;
    }

private:
    const PaintedListAccessible *list() const
    {
        return m_list
            ? dynamic_cast<const PaintedListAccessible *>(QAccessible::queryAccessibleInterface(m_list.data()))
            : nullptr;
    }

    std::optional<QRect> drawn() const
    {
        const int at = place();
        return at >= 0 && list()->items().box ? list()->items().box(at) : std::nullopt;
    }

    QPointer<QWidget> m_list;
    std::string m_key;
    mutable int m_place;
};

const char *const holderName = "paintedItems";

} // namespace

PaintedItemsHolder::PaintedItemsHolder(QWidget &list, PaintedItems items) : QObject(&list), items(std::move(items))
{
    setObjectName(QLatin1StringView(holderName));
}

const PaintedItemsHolder *PaintedItemsHolder::of(const QObject &list)
{
    return list.findChild<const PaintedItemsHolder *>(QLatin1StringView(holderName), Qt::FindDirectChildrenOnly);
}

PaintedListAccessible::PaintedListAccessible(QWidget *list, PaintedItems items)
    : QAccessibleWidget(list, QAccessible::List), m_items(std::move(items))
{
}

PaintedListAccessible::~PaintedListAccessible()
{
    for (const auto &[key, id] : m_read)
        QAccessible::deleteAccessibleInterface(id);
}

int PaintedListAccessible::childCount() const
{
    return m_items.count() + QAccessibleWidget::childCount();
}

QAccessibleInterface *PaintedListAccessible::child(int index) const
{
    const int count = m_items.count();
    if (index < 0)
        return nullptr;
    if (index >= count)
        return QAccessibleWidget::child(index - count);
    if (m_someGone)
        forgetGone();
    std::string key = m_items.key(index);
    if (const auto read = m_read.find(key); read != m_read.end()) {
        if (QAccessibleInterface *item = QAccessible::accessibleInterface(read->second))
            return item;
        m_read.erase(read);
    }
    // An item met for the first time may stand where one read before stood:
    // the items are read again once after each change of the list.
    if (const auto placed = m_places.find(key); placed == m_places.end() || placed->second != index)
        readPlaces();
    auto *item = new PaintedItemAccessible(*widget(), key, index);
    m_read.emplace(std::move(key), QAccessible::registerAccessibleInterface(item));
    return item;
}

int PaintedListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (const auto *item = dynamic_cast<const PaintedItemAccessible *>(child))
        return item->parent() == this ? item->place() : -1;
    const int held = QAccessibleWidget::indexOfChild(child);
    return held < 0 ? -1 : m_items.count() + held;
}

QAccessibleInterface *PaintedListAccessible::childAt(int x, int y) const
{
    if (QAccessibleInterface *held = QAccessibleWidget::childAt(x, y))
        return held;
    const int item = m_items.itemAt ? m_items.itemAt(widget()->mapFromGlobal(QPoint(x, y))) : -1;
    return item >= 0 ? child(item) : nullptr;
}

int PaintedListAccessible::placeOf(const std::string &key, int last) const
{
    const int count = m_items.count();
    if (last >= 0 && last < count && m_items.key(last) == key)
        return last;
    auto found = m_places.find(key);
    if (found == m_places.end() || found->second >= count || m_items.key(found->second) != key) {
        readPlaces();
        found = m_places.find(key);
    }
    return found == m_places.end() ? -1 : found->second;
}

void PaintedListAccessible::readPlaces() const
{
    m_places.clear();
    const int count = m_items.count();
    m_places.reserve(std::size_t(count));
    for (int item = 0; item < count; ++item)
        m_places.emplace(m_items.key(item), item);
    m_someGone = std::any_of(
        m_read.begin(), m_read.end(), [this](const auto &read) { return !m_places.contains(read.first); });
}

void PaintedListAccessible::forgetGone() const
{
    for (auto read = m_read.begin(); read != m_read.end();) {
        if (m_places.contains(read->first)) {
            ++read;
            continue;
        }
        QAccessible::deleteAccessibleInterface(read->second);
        read = m_read.erase(read);
    }
    m_someGone = false;
}

} // namespace quorl
