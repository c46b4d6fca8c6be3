#pragma once

#include "record/vocabulary/vocabulary_proof.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <string>

class QHBoxLayout;
class QPlainTextEdit;

namespace quorl {

class LifecycleActionSource;
struct ProposalDocument;

// The strip at the foot of a proposal through which the person signs the
// plan off, signs it off and starts the build, or sends it back with a
// note; it also runs the Cancel of a running gate, whose failure it shows.
// It never writes the record itself: a page action changes it, and the
// reloaded document redraws the bar.
class ProposalSignBar final : public QWidget {
    Q_OBJECT
public:
    enum class Verdict { sendBack, signOff, signOffAndStartBuild };

    ProposalSignBar(LifecycleActionSource &model, QWidget *parent = nullptr);

    // Reads only the epic, `signedOff` and `replan`; the note, the editor
    // and the error stay.
    void setDocument(const ProposalDocument &document);

    void send(Verdict verdict);
    // No guard: a gate can be cancelled while a verdict is under way.
    void cancelGate(GateKind kind, QUuid subject);

    bool writing() const { return m_writing; }
    const std::string &note() const { return m_note; }
    bool sending() const { return m_sending; }
    const std::optional<std::string> &error() const { return m_error; }

    void openEditor();
    void closeEditor();
    void setNote(std::string note);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void refreshEnabled();
    void finishVerdict(std::optional<std::string> failure);
    static QCoro::Task<void> verdictTask(QPointer<ProposalSignBar> bar, Verdict verdict, QUuid epicID,
                                         std::string note);
    static QCoro::Task<void> cancelTask(QPointer<ProposalSignBar> bar, GateKind kind, QUuid subject);

    LifecycleActionSource &m_model;
    QUuid m_epicID;
    bool m_signedOff = false;
    bool m_replan = false;
    bool m_writing = false;
    std::string m_note;
    bool m_sending = false;
    std::optional<std::string> m_error;
    QHBoxLayout *m_row = nullptr;
    QPlainTextEdit *m_editor = nullptr;
};

} // namespace quorl
