#pragma once

#include "widgets/text/lifecycle_fact.h"

#include <QWidget>

#include <vector>

class QLabel;

namespace quorl::LifecycleParts {

// The value side of a fact: its symbol, its selectable value (monospaced at
// 11.5 px when code-like, "—" when muted) and its note, on one baseline.
class FactValue final : public QWidget {
    Q_OBJECT
public:
    explicit FactValue(const LifecycleFact &fact, QWidget *parent = nullptr);

    QLabel &value() const { return *m_value; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Placement {
        QRect symbol;
        QRect value;
        QRect note;
        int height = 0;
    };
    Placement placement(int width) const;

    QWidget *m_symbol = nullptr;
    QLabel *m_value;
    QLabel *m_note = nullptr;
    // The value's width on one line (or its longest line).
    int m_valueWidth;
};

// Facts as a two-column grid: the muted labels in a column of a fixed
// width, the values beside them.
class Facts final : public QWidget {
    Q_OBJECT
public:
    Facts(const std::vector<LifecycleFact> &facts, double labelWidth, QWidget *parent = nullptr);
};

} // namespace quorl::LifecycleParts
