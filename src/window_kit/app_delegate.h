#pragma once

#include "app/model/app_model.h"

#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class QMessageBox;
class QWidget;

namespace quorl {

// The alerts the quit guard may show, in the order it checks for them.
enum class QuitAlert { recording, unsavedEdit, editedDocuments, draftsUnsaved, runningWork };

struct QuitAlertText {
    const char *message;
    const char *informative;
    // Empty for the desktop's own single default button; else the first is
    // the default and only the second lets the quit go on.
    std::vector<const char *> buttons;
};

QuitAlertText quitAlertText(QuitAlert alert);
// A warning alert of the application: the message in bold, its
// explanation below, not yet shown.
QMessageBox *alertBox(const QString &message, const QString &informative, QWidget *parent = nullptr);
// The modal alert, not yet shown.
QMessageBox *quitAlertBox(QuitAlert alert, QWidget *parent = nullptr);

// What stands between the platform and the application's windows: the
// hooks the application installs once its first window appears, the links
// handed over from outside, reopening, and the quit guard. It never keeps
// the model alive.
class AppDelegate final {
public:
    struct QuitChecks {
        // A registry result being recorded or a git commit finishing; none
        // answers no.
        std::function<bool()> recording;
        // The `recording` check over every kind of work that must finish
        // before the application quits, one entry each.
        static std::function<bool()> anyUnderWay(std::vector<std::function<bool()>> underWay);
        // Whether any open document has unsaved edits; none answers no.
        std::function<bool()> editedDocuments;
        // Shows the alert modally and gives the index of the chosen
        // button, or -1 when it was ended another way; none shows the
        // standard alert.
        std::function<int(QuitAlert)> ask;
    };

    QPointer<AppModel> model;
    std::function<void()> showRecentProjects;
    QuitChecks quit;

    const std::function<void(const QUrl &)> &openLink() const { return m_openLink; }
    // Installs the link handler and hands it, in order, the links that
    // came before it.
    void setOpenLink(std::function<void(const QUrl &)> handler);
    // Each link in order to the handler; while none is installed the links
    // are kept for it.
    void openURLs(const std::vector<QUrl> &urls);
    std::size_t heldLinks() const { return m_held.size(); }

    // The person started the application again without anything to open:
    // a visible window leaves things as they are, a minimised one comes
    // back, and with no window at all the recent projects are shown.
    void reopen(const std::vector<QWidget *> &windows);

    // The quit guard: true once the model is shut down (or gone), false
    // when the quit must not happen.
    bool shouldTerminate();

private:
    int ask(QuitAlert alert) const;

    std::function<void(const QUrl &)> m_openLink;
    std::vector<QUrl> m_held;
};

} // namespace quorl
