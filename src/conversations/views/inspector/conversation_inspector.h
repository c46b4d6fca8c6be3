#pragma once

#include "conversations/conversation_window_target.h"
#include "conversations/lifecycle/conversation_lifecycle.h"
#include "platform/theme/quorl_theme.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace quorl {

struct LifecycleDetailTarget;

class AppModel;
class ConversationLifecycleModel;
class ConversationRuntime;
class FileReveal;
class JSONValue;

// A titled section of the inspector: an 11 px medium header line (label,
// and a trailing text on one line when given) over the content, inset
// 14.4 px, with one faint rule along its bottom edge so stacked blocks are
// separated once.
class InspectorBlock final : public QWidget {
    Q_OBJECT
public:
    InspectorBlock(const QString &label, const std::optional<QString> &trailing, QWidget *parent = nullptr);
    // Appends to the content, top to bottom.
    void add(QWidget *content);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_content;
};

// Key over value, one pair per row, values selectable and wrapping.
class InspectorRows final : public QWidget {
    Q_OBJECT
public:
    explicit InspectorRows(const std::vector<ConversationLifecycle::Row> &rows, QWidget *parent = nullptr);
};

// A symbol in its tint beside a wrapping text and an optional muted line;
// read as one element.
class InspectorItem final : public QWidget {
    Q_OBJECT
public:
    InspectorItem(const QString &symbol, ThemeColour tint, const QString &text, const std::optional<QString> &meta,
                  QWidget *parent = nullptr);
};

// A running process: the run mark beside its text and optional line.
class InspectorProcess final : public QWidget {
    Q_OBJECT
public:
    InspectorProcess(const QString &text, const std::optional<QString> &meta, QWidget *parent = nullptr);
};

// A muted "nothing here" line.
class InspectorNone final : public QWidget {
    Q_OBJECT
public:
    explicit InspectorNone(const QString &text, QWidget *parent = nullptr);
};

// A muted wrapping note where a preview cannot be shown.
class PreviewUnavailable final : public QWidget {
    Q_OBJECT
public:
    explicit PreviewUnavailable(const QString &text, QWidget *parent = nullptr);
};

// What the inspector's tabs reach out through. Without a files maker the
// Files & git tab says it has nothing to show.
struct ConversationInspectorServices {
    std::function<QWidget *(std::shared_ptr<ConversationRuntime> runtime, bool preview, QWidget *parent)> makeFiles;
    std::shared_ptr<FileReveal> reveal;
    // Opens a conversation in its own window with no inspector tab.
    std::function<void(const QUuid &conversation, bool preview)> openConversation;
    // Opens the detail window of a test, item or surface; none opens
    // nothing.
    std::function<void(const LifecycleDetailTarget &target)> openDetail;
};

// The column beside a conversation's transcript that shows one tab of facts
// about it: Claude (to-dos and processes), Files & git, Attachments and
// Details (where it stands in the project's lifecycle). Drawn afresh from
// the runtime, the lifecycle model and the application model whenever one
// of them changes; the files and attachments views inside keep their own
// state. Keeps no state of its own.
class ConversationInspector final : public QWidget {
    Q_OBJECT

public:
    static constexpr double leastWidth = 260;
    static constexpr double mostWidth = 345.6;

    ConversationInspector(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                          ConversationLifecycleModel &lifecycle, ConversationInspectorTab tab, bool preview,
                          ConversationInspectorServices services, QWidget *parent = nullptr);
    ~ConversationInspector() override;

    ConversationInspectorTab tab() const { return m_tab; }
    QSize sizeHint() const override;

    // The second line of a background process: its kind with underscores
    // as spaces, and its whole-millisecond run time, joined by " · ";
    // none when neither is there.
    static std::optional<std::string> meta(const JSONValue *details);
    // "Script" for one foreground command, else the count and " scripts".
    static std::string scripts(std::size_t count);
    // The story gate's trailing text, "1 test · ~7 min"; none for no tests.
    static std::optional<std::string> gateText(std::size_t tests, int minutes);
    // "no gate runs yet", else the count and " gate run(s)".
    static std::string gateRunsText(int runs);
    // The name the fork link gives the source: its title while one of the
    // conversations has that id, else "another conversation".
    static std::string forkSourceName(const AppModel &model, const QUuid &source);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Drawn;

    void refresh();
    void refreshRecord();
    void fillClaude();
    void fillFiles();
    void fillAttachments();
    void fillDetails();
    void openGateTest(const QUuid &test, const QUuid &story) const;
    void add(QWidget *block);

    QPointer<AppModel> m_model;
    std::shared_ptr<ConversationRuntime> m_runtime;
    ConversationLifecycleModel &m_lifecycle;
    ConversationInspectorTab m_tab;
    bool m_preview;
    ConversationInspectorServices m_services;

    QVBoxLayout *m_column = nullptr;
    QWidget *m_record = nullptr;
    // Rebuilt on every change: the whole tab for Claude and Details, only
    // the blocks under the kept child views for the other two.
    QWidget *m_redrawn = nullptr;
    QWidget *m_kept = nullptr;
    QWidget *m_archives = nullptr;
    // What the open tab was last drawn from: a change elsewhere in the
    // runtime (a streamed reply) redraws nothing, so an open fork question
    // in the details tab stays open.
    std::unique_ptr<Drawn> m_drawn;
};

} // namespace quorl
