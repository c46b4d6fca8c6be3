#pragma once

#include "lifecycle/engine/snapshot/work_snapshot.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quorl {

// The panel in which the person picks the stories of a new epic (with its
// name) or of an existing one. It only hands the typed title and the ticked
// ids, in ticking order, to `done`; it writes nothing and never closes
// itself: the presenter closes its popover and runs the page action.
class EpicStoryPicker final : public QWidget {
    Q_OBJECT
public:
    using Done = std::function<void(const std::string &title, const std::vector<QUuid> &stories)>;

    static constexpr double width = 576;
    static constexpr double listMostHeight = 307.2;

    // The rows offered: the edited epic's own stories in its order, then the
    // stories ready to build in priority order.
    static std::vector<StoryEntry> offered(const std::optional<EpicEntry> &editing, const WorkSnapshot &snapshot);

    EpicStoryPicker(std::optional<EpicEntry> editing, std::shared_ptr<const WorkSnapshot> snapshot, Done done,
        std::function<void()> cancel, QWidget *parent = nullptr);

    // A newer snapshot redraws the rows and the count; the ticks stay, even
    // those no longer offered.
    void setSnapshot(std::shared_ptr<const WorkSnapshot> snapshot);

    const std::vector<QUuid> &ticked() const { return m_ticked; }
    const std::string &title() const { return m_title; }
    // A row drawn unticked appends its story; a ticked one removes every
    // occurrence of it.
    void toggle(const QUuid &story, bool wasTicked);

    QLineEdit *nameField() const { return m_name; }
    QLabel *countLine() const { return m_count; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QWidget *listBox() const { return m_list; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void redraw();
    void confirm();

    std::optional<EpicEntry> m_editing;
    std::shared_ptr<const WorkSnapshot> m_snapshot;
    Done m_done;
    std::function<void()> m_cancel;
    std::string m_title;
    std::vector<QUuid> m_ticked;
    bool m_shownOnce = false;
    QLineEdit *m_name = nullptr;
    QLabel *m_count = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

} // namespace quorl
