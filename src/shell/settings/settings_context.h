#pragma once

#include "conversations/usage/context_limits.h"

#include <QLineEdit>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace quorl {

class AppModel;
class SettingsGroup;

// A whole number in the person's locale, aligned to the trailing edge. A
// committed text that does not parse leaves the value as it was.
class SettingsIntegerField final : public QLineEdit {
    Q_OBJECT
public:
    SettingsIntegerField(const QString &title, int width, QWidget *parent = nullptr);
    std::optional<std::int64_t> number() const;
    void setNumber(std::int64_t value);

Q_SIGNALS:
    void committed(std::int64_t value);

private:
    std::int64_t m_shown = 0;
};

// The Context section: when conversations are compacted, at which token
// limit, per model family too, and how many turns they keep. Each committed
// change writes the whole record back through the model, which saves it
// only when it differs.
class SettingsContext final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsContext(AppModel &root, QWidget *parent = nullptr);

    // The family word the add row stores: trimmed of spaces and tabs and
    // lower-cased.
    static std::string familyWord(const QString &typed);

    QComboBox *modePicker() const { return m_mode; }
    SettingsIntegerField *tokenLimitField() const { return m_tokenLimit; }
    SettingsIntegerField *turnsField() const { return m_turns; }
    SettingsIntegerField *idleFloorField() const { return m_idleFloor; }
    QLineEdit *newFamilyField() const { return m_newFamily; }
    SettingsIntegerField *newLimitField() const { return m_newLimit; }
    QPushButton *addButton() const { return m_add; }
    SettingsGroup *perModelGroup() const { return m_perModel; }
    void add();

private:
    void showLimits();
    void rebuildFamilies(const ContextLimits &limits);
    SettingsGroup *drawFamilies(const ContextLimits &limits);
    void change(const std::function<void(ContextLimits &)> &edit);
    void updateAddButton();

    AppModel &m_root;
    QVBoxLayout *m_column;
    QComboBox *m_mode;
    SettingsIntegerField *m_tokenLimit;
    SettingsIntegerField *m_turns;
    SettingsIntegerField *m_idleFloor;
    SettingsGroup *m_perModel = nullptr;
    QWidget *m_addRow;
    QLineEdit *m_newFamily;
    SettingsIntegerField *m_newLimit;
    QPushButton *m_add;
    std::optional<ContextLimits> m_shown;
};

} // namespace quorl
