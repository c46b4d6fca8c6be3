#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QPushButton;

namespace quorl {

class AppModel;
class ComposerEditorHandle;
class ConversationCommandsPicker;
class ConversationRuntime;
class ConversationUsageSummary;

// The strip under the composer: the "Subscription only" mark, the commands
// picker and dictation, and the usage summary; one row when they fit, else
// two with the summary alone at the right of the second.
class ConversationComposerFooter final : public QWidget {
    Q_OBJECT

public:
    ConversationComposerFooter(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                               ComposerEditorHandle &editor, bool preview, QWidget *parent = nullptr);
    ~ConversationComposerFooter() override;

    // Dictation into the composer whose editor the handle names: the editor
    // takes the focus, then the add-on records; without either the
    // conversation's notice says why. The Edit menu's "Dictate" runs this on
    // the focused composer.
    static void dictate(AppModel &model, ConversationRuntime &runtime, ComposerEditorHandle &editor);
    void dictate();

    // The narrowest width that keeps everything on one row.
    int oneRowWidth() const;
    bool twoRows() const { return m_twoRows; }
    QPushButton *dictateButton() const { return m_dictate; }
    ConversationUsageSummary *summary() const { return m_summary; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void place();
    void refreshHelp();

    QPointer<AppModel> m_model;
    std::shared_ptr<ConversationRuntime> m_runtime;
    QPointer<ComposerEditorHandle> m_editor;
    QWidget *m_subscription = nullptr;
    QWidget *m_tools = nullptr;
    QPushButton *m_dictate = nullptr;
    ConversationUsageSummary *m_summary = nullptr;
    bool m_twoRows = false;
};

} // namespace quorl
