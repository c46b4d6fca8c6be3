#include "shell/menus/attention_menu.h"

#include "platform/theme/symbols.h"

#include <QAction>

namespace quorl {

AttentionMenu::AttentionMenu(QWidget *parent) : QMenu(parent) {}

void AttentionMenu::setEntries(std::vector<AttentionMenuEntry> entries)
{
    clear();
    m_entries = std::move(entries);
    const QColor tint = palette().color(QPalette::Text);
    const double ratio = devicePixelRatioF();
    for (const AttentionMenuEntry &entry : m_entries) {
        const QString text = QString::fromStdString(entry.text);
        switch (entry.kind) {
        case AttentionMenuEntry::Kind::separator:
            addSeparator();
            break;
        case AttentionMenuEntry::Kind::header: {
            // Sections stand apart as the desktop's menus set them apart.
            if (!actions().isEmpty() && !actions().constLast()->isSeparator())
                addSeparator();
            QAction *header = addAction(text);
            QFont font = header->font();
            font.setBold(true);
            header->setFont(font);
            header->setEnabled(false);
            break;
        }
        case AttentionMenuEntry::Kind::text:
            addAction(text)->setEnabled(false);
            break;
        case AttentionMenuEntry::Kind::button: {
            QAction *item = addAction(text);
            if (!entry.symbol.empty())
                item->setIcon(QIcon(QPixmap::fromImage(
                    drawSymbol(QString::fromStdString(entry.symbol), 16, tint, ratio))));
            connect(item, &QAction::triggered, this, [action = entry.action] {
                if (action)
                    action();
            });
            break;
        }
        }
    }
}

} // namespace quorl
