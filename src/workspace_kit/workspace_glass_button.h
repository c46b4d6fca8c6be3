#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>

namespace quorl {

class ConversationToolbarIcon;

// The icon-only header button of the governance views: the conversation
// toolbar's icon, not selected, with its title only as the tooltip and the
// name a screen reader reads. It draws no plate of its own; the caller
// adds disabling or a shortcut where the context needs them.
class WorkspaceGlassButton final : public QWidget {
    Q_OBJECT

public:
    WorkspaceGlassButton(const QString &symbol, const QString &title, std::function<void()> action,
                         QWidget *parent = nullptr);

    ConversationToolbarIcon &icon() const { return *m_icon; }

private:
    ConversationToolbarIcon *m_icon;
};

// The icon-and-title header button: the symbol before the title in the
// theme font at 14 medium, 10 px clear on either side, 30 px tall, and the
// whole capsule around it takes the clicks. No tooltip of its own.
class WorkspaceGlassAction final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int labelHeight = 30;
    static constexpr int inset = 10;
    static constexpr int symbolSize = 14;
    static constexpr int gap = 6;

    WorkspaceGlassAction(const QString &symbol, const QString &title, std::function<void()> action,
                         QWidget *parent = nullptr);

    const QString &symbol() const { return m_symbol; }
    // The registry action changes with the sync state in place.
    void setSymbol(const QString &symbol);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;
    void changeEvent(QEvent *event) override;

private:
    QString m_symbol;
};

} // namespace quorl
