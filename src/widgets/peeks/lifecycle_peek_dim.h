#pragma once

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <map>
#include <vector>

class QWidget;

namespace quorl {

// A project window's stack of open peeks, oldest first, and how to close
// each. The window makes one, a child of its own widget, for its life; the
// views inside find it up their parent chain. Main thread only.
class LifecyclePeekDim final : public QObject {
    Q_OBJECT
public:
    explicit LifecyclePeekDim(QWidget *window);

    const std::vector<QUuid> &open() const { return m_open; }

    // Registers a shown peek on top; an id already open keeps its place
    // and takes the new close action.
    void show(const QUuid &id, std::function<void()> close);
    void hide(const QUuid &id);
    // Asks the topmost peek to close; its going away unregisters it.
    void closeTop();

    // The dim of the window the view lies in; none outside a project
    // window.
    static LifecyclePeekDim *of(const QWidget *view);

Q_SIGNALS:
    void openChanged();

private:
    std::vector<QUuid> m_open;
    std::map<QUuid, std::function<void()>> m_closers;
};

// Keeps one peek registered with its window's dim exactly while `view` (the
// peek's scrim) is on screen, under an id of its own.
class DimsWindow final : public QObject {
    Q_OBJECT
public:
    DimsWindow(QWidget *view, std::function<void()> close);
    ~DimsWindow() override;

    const QUuid &id() const { return m_id; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void registerShown();
    void unregister();

    QWidget *m_view;
    std::function<void()> m_close;
    QUuid m_id = QUuid::createUuid();
    QPointer<LifecyclePeekDim> m_dim;
};

} // namespace quorl
