#pragma once

#include "conversations/composer/composer_completion.h"
#include "conversations/views/composer/completion_panel.h"
#include "core/json/json_value.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPlainTextEdit;

namespace quorl {

class ProjectStore;

// The "/" and "@" completion of one composer text view: detects the query at
// the caret, reads the project's references once per opened "@" list (off
// the main thread, a late result dropped), floats the list next to the
// trigger and takes the keys that move and choose in it. Choosing only edits
// the draft.
class ComposerCompletionController final : public QObject {
    Q_OBJECT

public:
    using ReferenceReader = std::function<QCoro::Task<std::vector<ConversationReference>>(
        std::filesystem::path project, std::shared_ptr<ProjectStore> record)>;

    // A controller that does not show its panel keeps query, rows and status
    // up to date all the same.
    explicit ComposerCompletionController(bool showsPanel, ReferenceReader readReferences = {});
    ~ComposerCompletionController() override;

    // What the host sets: its text view once, the rest on every update.
    void setEditor(QPlainTextEdit *editor);
    QPlainTextEdit *editor() const { return m_editor; }
    std::filesystem::path project = "/";
    std::shared_ptr<ProjectStore> record;
    std::vector<JSONValue> commands;
    bool includeCommands = false;
    bool preview = false;

    const std::optional<ComposerCompletionQuery> &query() const { return m_query; }
    const std::vector<ComposerCompletionItem> &items() const { return m_items; }
    int selectedIndex() const { return m_selectedIndex; }
    const QString &status() const { return m_status; }
    bool applying() const { return m_applying; }
    bool loading() const { return m_loading; }
    // The name of the last insertion's undo step.
    const QString &undoActionName() const { return m_undoActionName; }
    CompletionPanel *panel() const { return m_panel; }

    // Re-reads the caret's surroundings; only a text change may open a list.
    void refresh(bool allowOpen);
    void selectionChanged();
    // Whether the key was taken; the text view handles it otherwise.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    bool accept(int row);
    void dismiss();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool editorTakesInput() const;
    void startRead();
    static QCoro::Task<void> applyRead(QPointer<ComposerCompletionController> self, QUuid readID,
                                       QCoro::Task<std::vector<ConversationReference>> read);
    void setStatus();
    void present();
    void observe(QWidget *window);

    bool m_showsPanel;
    ReferenceReader m_readReferences;
    QPointer<QPlainTextEdit> m_editor;
    std::optional<ComposerCompletionQuery> m_query;
    std::vector<ComposerCompletionItem> m_items;
    int m_selectedIndex = 0;
    QString m_status;
    std::optional<std::vector<ConversationReference>> m_references;
    QUuid m_readID = QUuid::createUuid();
    bool m_applying = false;
    bool m_loading = false;
    std::optional<QString> m_loadError;
    QString m_undoActionName;
    QPointer<CompletionPanel> m_panel;
    QPointer<QWidget> m_observedWindow;
};

} // namespace quorl
