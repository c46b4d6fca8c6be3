#pragma once

#include <QWidget>

#include <optional>

namespace quorl {

class ElidedLabel;

// The title row at the top of a pane in a work window: the label, then at
// the right an optional muted note and a trailing control, over a 1 px
// border line.
class WorkPaneHeader final : public QWidget {
    Q_OBJECT
public:
    static constexpr double labelSize = 15.6;
    static constexpr double noteSize = 13.2;
    static constexpr double spacing = 9.6;
    static constexpr double sideInset = 14.4;
    static constexpr double rowHeight = 43.2;

    // `trailing` may be null: nothing stands at the right end.
    WorkPaneHeader(const QString &label, const std::optional<QString> &note, QWidget *trailing,
                   QWidget *parent = nullptr);

    ElidedLabel *label() const { return m_label; }
    ElidedLabel *note() const { return m_note; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ElidedLabel *m_label;
    ElidedLabel *m_note = nullptr;
};

} // namespace quorl
