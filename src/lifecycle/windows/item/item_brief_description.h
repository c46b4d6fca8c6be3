#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QPlainTextEdit;
class QPushButton;

namespace quorl {

struct ItemDetail;

// The Description section of an item's brief: the description as markdown
// beside its bar (or a sentence saying there is none) with "Edit" while
// the item is in Planning, or the editor with "Save" and "Cancel". The
// draft lives here for as long as the brief: a reload never touches it,
// so the editor stays open with what was typed.
class ItemBriefDescription final : public QWidget {
    Q_OBJECT
public:
    // Writes the draft as typed; `done` runs only once the write succeeded.
    using Save = std::function<void(std::string draft, std::function<void()> done)>;

    static constexpr double editorHeight = 134.4;

    explicit ItemBriefDescription(Save save, QWidget *parent = nullptr);

    // Draws the stored description; an open editor is left as it is.
    void setDetail(const ItemDetail &detail);

    // The draft, none while the description is read.
    std::optional<QString> editing() const;
    void edit();
    void save();
    void cancel();
    QPlainTextEdit *editor() const { return m_editor; }

private:
    void showReading();
    void showEditor();
    void clear();

    Save m_save;
    std::string m_description;
    bool m_resolved = false;
    QWidget *m_shown = nullptr;
    QPlainTextEdit *m_editor = nullptr;
};

} // namespace quorl
