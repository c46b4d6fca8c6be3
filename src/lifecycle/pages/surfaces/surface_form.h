#pragma once

#include "record/setup/surface.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace quorl {

class BrowserCatalog;
class BrowserPicker;
class ProjectStore;

// The grid of labelled controls that edits a draft surface in place: name,
// kind, the kind's target, the browser its links open in (for the kinds
// that open in one), the install and stop commands, the phone companion
// and the slots. Every change hands the whole changed draft to `changed`.
class SurfaceFields final : public QWidget {
    Q_OBJECT
public:
    static constexpr int mostSlots = 20;

    SurfaceFields(Surface draft, BrowserCatalog &catalog, std::function<void(const Surface &)> changed,
                  QWidget *parent = nullptr);

    const Surface &draft() const { return m_draft; }

    // The new surface the form starts from: a browser with one slot.
    static Surface blank();
    // Whether a save may be tried: name and target hold more than spaces
    // and tabs.
    static bool ready(const Surface &draft);
    // An empty entry is no command; anything else is kept as typed.
    static std::optional<std::string> command(const QString &typed);

    QLineEdit &name() const { return *m_name; }
    QComboBox &kind() const { return *m_kind; }
    QLabel &targetLabel() const { return *m_targetLabel; }
    QLineEdit &target() const { return *m_target; }
    BrowserPicker &browser() const { return *m_browser; }
    QLineEdit &install() const { return *m_install; }
    QLineEdit &stop() const { return *m_stop; }
    QCheckBox &remote() const { return *m_remote; }
    QSpinBox &slots() const { return *m_slots; }
    // Whether the "Opens in" row shows for the draft's kind.
    bool opensInShown() const;

private:
    void edited();
    void showKind();

    Surface m_draft;
    std::function<void(const Surface &)> m_changed;
    QLineEdit *m_name;
    QComboBox *m_kind;
    QLabel *m_targetLabel;
    QLineEdit *m_target;
    QLabel *m_browserLabel;
    BrowserPicker *m_browser;
    QLineEdit *m_install;
    QLineEdit *m_stop;
    QCheckBox *m_remote;
    QSpinBox *m_slots;
};

// The small form that adds a surface to the record: the fields, the last
// failed save's sentence, "Cancel" and "Add". `done` gets the new
// surface's id after a save, none on "Cancel".
class SurfaceForm final : public QWidget {
    Q_OBJECT
public:
    static constexpr double formWidth = 422.4;

    SurfaceForm(std::shared_ptr<ProjectStore> store, BrowserCatalog &catalog,
                std::function<void(std::optional<QUuid>)> done, QWidget *parent = nullptr);

    SurfaceFields &fields() const { return *m_fields; }
    QPushButton &add() const { return *m_add; }
    QPushButton &cancel() const { return *m_cancel; }
    const std::optional<QString> &error() const { return m_error; }

    // Inserts a copy of the draft as it stands; the form trims nothing.
    void save();

private:
    void showError();

    std::shared_ptr<ProjectStore> m_store;
    std::function<void(std::optional<QUuid>)> m_done;
    SurfaceFields *m_fields;
    QLabel *m_errorLine;
    QPushButton *m_cancel;
    QPushButton *m_add;
    std::optional<QString> m_error;
};

// Spaces and tabs at either end of a text, not line breaks: what decides
// whether a name or a target is blank.
QString trimmedOfSpacesAndTabs(const QString &text);

} // namespace quorl
