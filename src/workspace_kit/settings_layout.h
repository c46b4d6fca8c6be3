#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace quorl {

// The pieces every settings section is built from, and the project
// settings page and the migration assistant too: a titled group over a
// rounded box of labelled rows.

// A value shown and not edited, in the secondary colour; wrapped lines keep
// to the trailing edge.
class SettingsValue final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsValue(const QString &text, QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);

private:
    QLabel *m_text;
};

// One row: a label in a column at least 120 wide with the control at the
// trailing edge, or, without a label, the control at the leading edge.
class SettingsRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int labelWidth = 120;

    SettingsRow(const QString &label, QWidget *control, QWidget *parent = nullptr);
    // A row whose control is the value text.
    static SettingsRow *value(const QString &label, const QString &text, QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }
    QWidget *control() const { return m_control; }

private:
    QLabel *m_label = nullptr;
    QWidget *m_control;
};

// The rounded box of a group's rows, each padded 14 and 10, a divider
// inset 14 between two rows and none after the last.
class SettingsBox final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsBox(QWidget *parent = nullptr);
    void addRow(QWidget *row);
    int rowCount() const { return m_rows; }
    int dividerCount() const { return m_rows > 0 ? m_rows - 1 : 0; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column;
    int m_rows = 0;
};

// A group: its title, explainer and an optional note above its box. The
// explainer and the note are the only help the rows get.
class SettingsGroup final : public QWidget {
    Q_OBJECT
public:
    SettingsGroup(const QString &title, const QString &explainer, const std::optional<QString> &note = std::nullopt,
                  QWidget *parent = nullptr);
    void addRow(QWidget *row);
    SettingsBox *box() const { return m_box; }
    QLabel *note() const { return m_note; }

private:
    SettingsBox *m_box;
    QLabel *m_note = nullptr;
};

} // namespace quorl
