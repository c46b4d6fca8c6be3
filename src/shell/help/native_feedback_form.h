#pragma once

#include "core/workspace_section.h"
#include "registry/feedback_client.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace quorl {

class AppModel;
class RegistryAccount;
class SceneRegistry;
class ThemedLabel;

// The note a person writes about the application: its kind, the text and
// whether the last lines of the log go with it. It is sent to the registry
// service's feedback endpoint, with the person's registry sign-in when
// there is one, or saved as a text file. Its state lives as long as the
// form.
class NativeFeedbackForm final : public QWidget {
    Q_OBJECT

public:
    static constexpr std::size_t logLines = 200;
    using Kind = FeedbackSubmission::Kind;
    // Where the person wants the note saved; none when they cancel.
    using FileChooser = std::function<std::optional<std::filesystem::path>(QWidget *parent)>;

    NativeFeedbackForm(AppModel &model, RegistryAccount *account, QWidget *parent = nullptr);
    ~NativeFeedbackForm() override;

    static QString label(Kind kind);
    // How a note would travel with this account.
    static std::string deliveryLine(const RegistryAccount *account);
    // The saved file: the type line, an empty line and the note, then the
    // log section when the log goes with it.
    static std::string fileText(Kind kind, const std::string &note, const std::optional<std::string> &log);
    // A modal save dialog proposing "Quorl feedback.txt".
    static std::optional<std::filesystem::path> askForFile(QWidget *parent);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    std::string note() const;
    std::string trimmedNote() const;
    bool includesLog() const { return m_includeLog; }
    bool canSend() const;
    bool sending() const { return m_sending; }
    const std::optional<FeedbackReceipt> &sent() const { return m_sent; }
    const std::optional<std::string> &failure() const { return m_failure; }
    const std::optional<std::string> &saved() const { return m_saved; }
    FeedbackSubmission submission() const;

    // Sends the note; the person can go on editing while it travels.
    void send();
    // Asks for a file and writes the note there, off the main thread.
    void save();
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    // The page the person is on, read as the note leaves; the model's own
    // section when unset. The application's windows belong to no project,
    // so they ask the project window last in front.
    void setPlace(std::function<WorkspaceSection()> place) { m_place = std::move(place); }
    // The row of Save and Send, the form's last.
    QWidget *buttonRow() const { return m_buttonRow; }
    // The log's choice, the delivery line, the lines a send or a save
    // leaves and the row of buttons: the form ends with them until a frame
    // pins them under the part that scrolls.
    QWidget *footer() const { return m_footer; }

Q_SIGNALS:
    // A send or a save has finished.
    void settled();

private:
    static QCoro::Task<void> sending(QPointer<NativeFeedbackForm> self, QPointer<RegistryAccount> account,
                                     RegistryConfiguration configuration);
    static QCoro::Task<void> saving(QPointer<NativeFeedbackForm> self, std::filesystem::path file, std::string text);
    std::string logTail() const;
    void redraw();

    QPointer<AppModel> m_model;
    QPointer<RegistryAccount> m_account;
    FileChooser m_chooseFile;
    std::function<WorkspaceSection()> m_place;
    Kind m_kind = Kind::bug;
    bool m_includeLog = false;
    bool m_sending = false;
    std::optional<FeedbackReceipt> m_sent;
    std::optional<std::string> m_failure;
    std::optional<std::string> m_saved;

    QWidget *m_kindPicker;
    QPlainTextEdit *m_editor;
    QCheckBox *m_logToggle;
    ThemedLabel *m_delivery;
    QWidget *m_sentLine;
    QLabel *m_sentText;
    QWidget *m_failureLine;
    QLabel *m_failureText;
    QWidget *m_savedLine;
    QLabel *m_savedText;
    QPushButton *m_saveButton;
    QProgressBar *m_progress;
    QPushButton *m_sendButton;
    QWidget *m_buttonRow;
    QWidget *m_footer;
};

// The Feedback window: the form at the top leading corner of a scroll view,
// its results and buttons under it.
class NativeFeedbackView final : public QWidget {
    Q_OBJECT

public:
    static constexpr const char *sceneId = "app-feedback";
    static constexpr QSize minimumViewSize{650, 480};
    static constexpr int formWidth = 720;

    NativeFeedbackView(AppModel &model, RegistryAccount *account, QWidget *parent = nullptr);

    NativeFeedbackForm &form() const { return *m_form; }
    // A scroll view holding a form 24 wide of every edge and at most
    // 720 wide, the form's footer pinned under it; the guide shows the form
    // in the same frame. The lines a send or a save leaves grow the footer,
    // never scrolling the heading away.
    static QWidget *framed(NativeFeedbackForm *form, QWidget *parent);

protected:
    // The window opens ready to be typed in: the note takes the keyboard.
    void showEvent(QShowEvent *event) override;

private:
    NativeFeedbackForm *m_form;
    bool m_shown = false;
};

// The "Feedback" window for the application's registry account; `place`
// says which page a note is written about.
void declareFeedbackScene(SceneRegistry &scenes, AppModel &root, RegistryAccount *account,
                          std::function<WorkspaceSection()> place = {});

} // namespace quorl
