#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QLineEdit;
class QMenu;
class QPushButton;

namespace quorl {

// A pattern's categories, typed as one line of ids separated by commas or
// ticked in a menu of the whole catalogue. Ticking rewrites the line; what
// is typed decides which entries show ticked. The line is the only state.
class GovernanceCategoryPicker final : public QWidget {
    Q_OBJECT
public:
    explicit GovernanceCategoryPicker(QWidget *parent = nullptr);

    QString value() const;
    // Sets the line without telling anyone: the draft already holds it.
    void setValue(const QString &value);
    // The ids of the line in its order, duplicates kept.
    std::vector<std::string> values() const;

    bool ticked(const std::string &id) const;
    // What a toggle of the menu does: the line rebuilt with the id
    // removed wherever it is and, when ticked, appended once at the end.
    void setTicked(const std::string &id, bool ticked);

    QLineEdit &field() const { return *m_field; }
    QPushButton &chooseButton() const { return *m_choose; }
    // One section per group in the groups' alphabetical order, one
    // checkable entry per category; ticks follow the line when it opens.
    QMenu &menu() const { return *m_menu; }

Q_SIGNALS:
    // The person typed or ticked.
    void edited();

private:
    void refreshTicks();

    QLineEdit *m_field;
    QPushButton *m_choose;
    QMenu *m_menu;
};

} // namespace quorl
