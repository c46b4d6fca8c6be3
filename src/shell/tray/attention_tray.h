#pragma once

#include "shell/tray/attention_menu_model.h"

#include <QIcon>
#include <QObject>
#include <QPointer>

#include <functional>

class QSystemTrayIcon;

namespace quorl {

class AppModel;
class AttentionCenter;
class AttentionMenu;

// The tray entry of the waiting conversations. It is shown while the
// setting asks for it and the desktop has a tray; without a tray nothing is
// shown and the setting stays as it is. Its menu is rebuilt when the items
// or the model change.
class AttentionTray final : public QObject {
    Q_OBJECT

public:
    // `quit` asks the application to quit through its guard.
    AttentionTray(AppModel &root, AttentionCenter &center, std::function<void()> quit, QObject *parent = nullptr);
    ~AttentionTray() override;

    AttentionMenu *menu() const { return m_menu; }
    AttentionMenuLabel label() const;
    // "Quorl", or how many conversations need the person.
    static QString toolTip(const AttentionMenuLabel &label);
    bool shown() const;

    // The label's symbol, with the count drawn over its lower right corner.
    static QIcon icon(const AttentionMenuLabel &label, const QPalette &palette);

private:
    void rebuild();
    void rebuildSoon();
    void follow();

    QPointer<AppModel> m_root;
    QPointer<AttentionCenter> m_center;
    std::function<void()> m_quit;
    AttentionMenu *m_menu = nullptr;
    QSystemTrayIcon *m_icon = nullptr;
    bool m_rebuildQueued = false;
};

} // namespace quorl
