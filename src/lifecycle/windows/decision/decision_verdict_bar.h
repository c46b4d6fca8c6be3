#pragma once

#include "lifecycle/engine/decision/input_detail.h"
#include "widgets/layout/layout_parts.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QHBoxLayout;
class QLabel;

namespace quorl {

class AppModel;
class LifecycleWordsField;
class ProjectStore;

// The strip at the foot of the decision view: the input's verdicts as
// buttons, the note entry of those that need words, and the sending of
// the chosen one through the page actions. While a verdict is under way
// no second one goes out. A success closes the view; a failure shows its
// sentence and keeps the note.
class DecisionVerdictBar final : public LifecycleParts::VerdictBar {
    Q_OBJECT
public:
    DecisionVerdictBar(AppModel &model, std::shared_ptr<ProjectStore> store, QUuid inputID, InputDetail detail,
                       std::function<void()> close, QWidget *parent = nullptr);

    // What a tap on the verdict's button does: go to its page, open its
    // note, or send it.
    void tap(const InputDetail::Verdict &verdict);
    void submit(const InputDetail::Verdict &verdict);
    void cancel();

    const std::optional<InputDetail::Verdict> &writing() const { return m_writing; }
    const QString &text() const { return m_text; }
    bool sending() const { return m_sending; }
    const std::optional<std::string> &error() const { return m_error; }
    LifecycleWordsField *wordsField() const { return m_field; }

private:
    void rebuild();
    void refreshEnabled();
    void finish(std::optional<std::string> failure);
    static QCoro::Task<void> sendTask(QPointer<DecisionVerdictBar> bar, InputDetail::Verdict verdict,
                                      std::optional<std::string> answer);

    QPointer<AppModel> m_model;
    std::shared_ptr<ProjectStore> m_store;
    QUuid m_inputID;
    InputDetail m_detail;
    std::function<void()> m_close;
    std::optional<InputDetail::Verdict> m_writing;
    QString m_text;
    bool m_sending = false;
    std::optional<std::string> m_error;
    QHBoxLayout *m_row;
    QWidget *m_controls = nullptr;
    QLabel *m_errorLine;
    LifecycleWordsField *m_field = nullptr;
};

} // namespace quorl
