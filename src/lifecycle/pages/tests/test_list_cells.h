#pragma once

#include "lifecycle/models/lean_story.h"
#include "lifecycle/pages/tests/tests_page_rules.h"

#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

class SymbolView;

// The six columns of the Tests list, the same in its head and its rows.
struct TestListColumns {
    static constexpr double sidePadding = 14.4;
    static constexpr double kind = 134.4;
    static constexpr double median = 115.2;
    static constexpr double lastRun = 144;
    static constexpr double stories = 326.4;
    static constexpr double action = 91.2;
    static constexpr double inset = 9.6;
    static constexpr double indent = 21.12;
};

// The column head over the list.
class TestListHead final : public QWidget {
    Q_OBJECT
public:
    static constexpr double headHeight = 28.8;

    explicit TestListHead(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The leading edges of the divided cells, where their rules run.
    std::vector<QWidget *> m_divided;
};

// One line of the list, a folder or a test: the name indented by its depth,
// the kind, the median, and the page's last-run, stories and action views.
// The action shows only under the pointer or while the line is busy.
class TestListRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr double rowHeight = 31.2;

    struct Fields {
        int depth = 0;
        bool striped = false;
        QString kind;
        QString median;
        bool medianBold = false;
        bool mutedMedian = false;
        bool busy = false;
    };

    // Makes the action the first time it shows: most rows never show one.
    using Action = std::function<QWidget *()>;

    // Any view may be null and leaves its column empty.
    TestListRow(Fields fields, QWidget *name, QWidget *last, QWidget *stories, Action action,
                QWidget *parent = nullptr);

    bool hovered() const { return m_hover; }
    void setHovered(bool hover);
    // While the keyboard's focus is on one of the row's controls the action
    // shows as under the pointer, so Tab reaches it after them.
    void setFocusWithin(bool within);
    // A row kept for a line that moved takes the stripe of its new place.
    void setStriped(bool striped);
    const Fields &fields() const { return m_fields; }
    // Null until the action first shows.
    QWidget *action() const { return m_action; }
    bool actionShown() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void followAction();

    // The last of the row's controls before the action, in the Tab order.
    QWidget *lastControl() const;

    Fields m_fields;
    Action m_makeAction;
    QWidget *m_name;
    QWidget *m_stories;
    QWidget *m_actionColumn = nullptr;
    QWidget *m_action = nullptr;
    bool m_hover = false;
    bool m_focusWithin = false;
};

// The name column: a folder's disclosure chevron, symbol and name, or a
// test's flask and name. Alt held on the chevron opens or closes
// everything inside. The keyboard and assistive technology take either as
// a row named with its name: Return opens a test, and opens or closes a
// folder as a plain click on its chevron does.
class TestNameCell final : public QWidget {
    Q_OBJECT
public:
    // A folder; `toggle` is told whether Alt was held.
    TestNameCell(bool open, std::function<void(bool everything)> toggle, const QString &name, const QString &help,
                 QWidget *parent = nullptr);
    // A test; `activate` runs when the person clicks anywhere on it.
    TestNameCell(const QString &name, std::function<void()> activate, QWidget *parent = nullptr);

    QPushButton *disclosure() const { return m_disclosure; }
    // The chevron's click, with the Alt key held or not.
    void disclose(bool alt);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPushButton *m_disclosure = nullptr;
    std::function<void(bool)> m_toggle;
    std::function<void()> m_activate;
};

// The last-run column: a 7-point mark in the tone's colour and the text.
class TestLastRun final : public QWidget {
    Q_OBJECT
public:
    explicit TestLastRun(TestLast last, QWidget *parent = nullptr);

    const TestLast &last() const { return m_last; }
    QColor textColour() const;

private:
    TestLast m_last;
};

// The stories column: the first story's bar and title and, with more, "+n";
// a click, or Return, opens the first story, the tooltip names them all.
// It keeps the first alone: the stories it is given may go with the
// snapshot that held them.
class TestStoriesCell final : public QWidget {
    Q_OBJECT
public:
    TestStoriesCell(const std::vector<const LeanStory *> &stories, std::function<void(const LeanStory &)> open,
                    QWidget *parent = nullptr);

    void activate();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::optional<LeanStory> m_first;
    std::function<void(const LeanStory &)> m_open;
};

// "Run", or "Stop" while the test or folder is queued or running.
class TestRunButton final : public QPushButton {
    Q_OBJECT
public:
    TestRunButton(bool busy, std::function<void()> action, QWidget *parent = nullptr);

    bool busy() const { return m_busy; }

private:
    bool m_busy;
};

} // namespace quorl
