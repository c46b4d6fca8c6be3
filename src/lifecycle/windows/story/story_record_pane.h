#pragma once

#include "lifecycle/engine/snapshot/performance_chart.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace quorl {

class LifecycleWordsField;
class ProjectStore;
class WorkPaneHeader;

// The record of one story as the person reads it: a header with its title,
// its note and up to two actions, then its stage, facts, brief, subtasks,
// open questions, gate tests and last 24 hours. It writes nothing: the two
// actions are the parent's. Three reads of its own (the performance row,
// the gate verdict of a merged story, the open routed questions) run one
// after another for each snapshot value it is given; the values already on
// screen stay until the next read replaces them, and a read that fails says
// so in its own section.
class StoryRecordPane final : public QWidget {
    Q_OBJECT
public:
    static constexpr double columnWidth = 768;

    using InputOpener = std::function<void(const QUuid &input)>;
    // Starts the story and calls `ended` once the start has succeeded or
    // failed, so that the pane can offer its controls again.
    using StartAction = std::function<void(std::function<void()> ended)>;
    using DigDeeperAction = std::function<void(const std::string &words)>;

    StoryRecordPane(std::shared_ptr<ProjectStore> store, InputOpener openInput,
        std::shared_ptr<const WorkSnapshot> snapshot, StoryEntry story, StartAction start, DigDeeperAction digDeeper,
        QWidget *parent = nullptr);
    ~StoryRecordPane() override;

    // A snapshot unequal to the one shown reruns the reads.
    void setSnapshot(std::shared_ptr<const WorkSnapshot> snapshot, StoryEntry story);

    const StoryEntry &story() const { return m_story; }
    std::string note() const;
    bool starting() const { return m_starting; }
    bool digging() const { return m_digging; }
    const std::string &words() const { return m_words; }
    const std::optional<PerformanceRow> &row() const { return m_row; }
    const std::optional<std::string> &gateNote() const { return m_gateNote; }
    const std::vector<std::string> &questions() const { return m_questions; }
    // True while the reads of the latest snapshot have not all ended.
    bool loading() const { return m_loading; }

    WorkPaneHeader *header() const { return m_header; }
    // Null when the pane offers no such control.
    QPushButton *digDeeperButton() const { return m_digDeeperButton; }
    QPushButton *startButton() const { return m_startButton; }
    // Null while the words strip is closed.
    LifecycleWordsField *wordsField() const { return m_wordsField; }
    QWidget *recordColumn() const { return m_column; }

    // What the header's buttons and the words field do.
    void pressDigDeeper();
    void pressStart();
    void submitWords();
    void cancelWords();

Q_SIGNALS:
    // After each read has set its state.
    void readsChanged();

private:
    static QCoro::Task<void> runReads(QPointer<StoryRecordPane> pane, std::int64_t generation,
                                      std::shared_ptr<ProjectStore> store, StoryEntry story, Date now);
    void startReads();
    void rebuildHeader();
    void rebuildStrip();
    void rebuildColumn();
    void rebuildSections();

    std::shared_ptr<ProjectStore> m_store;
    InputOpener m_openInput;
    std::shared_ptr<const WorkSnapshot> m_snapshot;
    StoryEntry m_story;
    StartAction m_start;
    DigDeeperAction m_digDeeper;

    std::optional<PerformanceRow> m_row;
    std::optional<std::string> m_gateNote;
    std::optional<std::string> m_gateLast;
    std::vector<std::string> m_questions;
    std::optional<std::string> m_rowIssue;
    std::optional<std::string> m_gateIssue;
    std::optional<std::string> m_questionsIssue;
    bool m_starting = false;
    bool m_digging = false;
    std::string m_words;
    bool m_loading = false;
    std::int64_t m_generation = 0;

    QVBoxLayout *m_layout;
    WorkPaneHeader *m_header = nullptr;
    QPushButton *m_digDeeperButton = nullptr;
    QPushButton *m_startButton = nullptr;
    QWidget *m_strip = nullptr;
    LifecycleWordsField *m_wordsField = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_sections = nullptr;
};

} // namespace quorl
