#pragma once

#include <QScrollArea>

namespace quorl {

class ElidedLabel;

// The scrolling frame of a board's list: a muted caption line over the
// page's table, left-aligned across the full width.
class WorkList final : public QScrollArea {
    Q_OBJECT
public:
    static constexpr double captionSize = 11;
    static constexpr double spacing = 9.6;
    static constexpr double sideInset = 19.2;
    static constexpr double topInset = 14.4;
    static constexpr double bottomInset = 38.4;

    WorkList(const QString &caption, QWidget *content, QWidget *parent = nullptr);

    ElidedLabel *caption() const { return m_caption; }
    QWidget *content() const { return m_content; }

private:
    ElidedLabel *m_caption;
    QWidget *m_content;
};

} // namespace quorl
