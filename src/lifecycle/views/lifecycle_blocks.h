#pragma once

#include "record/setup/setup_part.h"

#include <QWidget>

#include <optional>

class QHBoxLayout;

namespace quorl {

// One option of a choice on a card: its title, a green tag when it is
// the suggested one, and its detail, wrapping.
class OptionCard final : public QWidget {
    Q_OBJECT
public:
    OptionCard(const QString &title, const QString &detail, const std::optional<QString> &tag,
               QWidget *parent = nullptr);

    bool tagged() const { return m_tagged; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_tagged;
};

// The small upper-case heading above a group on a board.
class BoardGroupHeading final : public QWidget {
    Q_OBJECT
public:
    explicit BoardGroupHeading(const QString &text, QWidget *parent = nullptr);
};

// What a page shows before its part of the project is set up: a symbol,
// a title and the button that asks the project manager to set it up.
class LifecycleEmptyState final : public QWidget {
    Q_OBJECT
public:
    LifecycleEmptyState(const QString &symbol, const QString &title, const QString &command,
                        std::optional<SetupPart> part, QWidget *parent = nullptr);
};

// The band at the top of a page: a row of its controls, 38.4 high, on the
// muted surface with a rule along its bottom.
class LifecycleToolbar final : public QWidget {
    Q_OBJECT
public:
    static constexpr double bandHeight = 38.4;

    explicit LifecycleToolbar(QWidget *parent = nullptr);

    QHBoxLayout &row() const { return *m_row; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_row;
};

} // namespace quorl
