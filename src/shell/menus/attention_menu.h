#pragma once

#include "shell/tray/attention_menu_model.h"

#include <QMenu>

#include <vector>

namespace quorl {

// The tray menu drawn from its entries: headers and plain texts as disabled
// lines, buttons as items, separators as separators.
class AttentionMenu final : public QMenu {
    Q_OBJECT

public:
    explicit AttentionMenu(QWidget *parent = nullptr);

    void setEntries(std::vector<AttentionMenuEntry> entries);
    const std::vector<AttentionMenuEntry> &entries() const { return m_entries; }

private:
    std::vector<AttentionMenuEntry> m_entries;
};

} // namespace quorl
