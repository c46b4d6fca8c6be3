#pragma once

#include "governance/governance_item.h"

#include <QWidget>

#include <functional>

namespace quorl {

// One document of the library page's grid: its name and summary on the
// card colour. A click hands over the keys held with it.
class GovernanceLibraryCard final : public QWidget {
    Q_OBJECT
public:
    GovernanceLibraryCard(GovernanceItem item, std::function<void(Qt::KeyboardModifiers)> clicked,
                          QWidget *parent = nullptr);

    const GovernanceItem &item() const { return m_item; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {272, heightForWidth(272)}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    GovernanceItem m_item;
    std::function<void(Qt::KeyboardModifiers)> m_clicked;
};

} // namespace quorl
