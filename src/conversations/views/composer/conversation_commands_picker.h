#pragma once

#include "conversations/conversation_reference.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace quorl {

class AnchoredPopup;
class AppModel;
class ComposerEditorHandle;
class ConversationRuntime;

// The composer footer's "Insert" button and its popover: the agent's
// commands, the project's patterns, stories and principles, and file paths
// chosen from disk, each put into the draft at the caret. Nothing is sent.
class ConversationCommandsPicker final : public QWidget {
    Q_OBJECT

public:
    ConversationCommandsPicker(AppModel &model, ConversationRuntime &runtime, ComposerEditorHandle &editor,
                               bool preview, QWidget *parent = nullptr);
    ~ConversationCommandsPicker() override;

    // Opens the popover (reading the references afresh) or closes it.
    void toggle();
    bool showing() const;
    // The popover's content, built on first use; its rows follow the
    // category, the filter and the references last read.
    QWidget *popover();
    void setCategory(const QString &category);
    void setSearch(const QString &search);
    // Puts the text into the draft and closes the popover.
    void insert(const QString &text);

private:
    void buildPopover();
    void readReferences();
    void rebuildRows();
    void chooseFiles();

    QPointer<AppModel> m_model;
    QPointer<ConversationRuntime> m_runtime;
    QPointer<ComposerEditorHandle> m_editor;
    bool m_preview;
    QString m_category = QStringLiteral("Commands");
    QString m_search;
    std::vector<ConversationReference> m_references;
    bool m_loading = false;
    std::optional<QString> m_loadError;
    QUuid m_readID;

    QToolButton *m_button;
    AnchoredPopup *m_popover = nullptr;
    QLineEdit *m_filter = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_error = nullptr;
    QVBoxLayout *m_rows = nullptr;
    std::vector<QToolButton *> m_segments;
};

} // namespace quorl
