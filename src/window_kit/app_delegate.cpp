#include "window_kit/app_delegate.h"

#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "platform/views/plain_message_box.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

namespace quorl {

QuitAlertText quitAlertText(QuitAlert alert)
{
    switch (alert) {
    case QuitAlert::recording:
        return {"Wait for the current save operation to finish.",
                "Quorl is recording a registry result or finishing a Git commit.", {}};
    case QuitAlert::unsavedEdit:
        return {"An edit to a pattern or principle has not saved.",
                "Its page says why. Resolve it there before quitting.", {}};
    case QuitAlert::editedDocuments:
        return {"Save your edited documents before quitting.", "Close each document to save or discard its changes.",
                {}};
    case QuitAlert::draftsUnsaved:
        return {"Some conversation drafts could not be saved.",
                "Keep Quorl open to copy your draft or retry saving. Quitting now may lose unsaved text and "
                "delivery recovery.",
                {"Keep Working", "Quit Without Saving"}};
    case QuitAlert::runningWork:
        return {"Quit and stop running work?", "Saved conversations can be resumed. Terminal processes will stop.",
                {"Keep Working", "Quit"}};
    }
    return {"", "", {}};
}

QMessageBox *alertBox(const QString &message, const QString &informative, QWidget *parent)
{
    auto *box = new PlainMessageBox(parent);
    // A dialog, also without a window to belong to: modal, titled, and
    // with no maximise button for the window manager to add.
    box->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box->setWindowModality(Qt::ApplicationModal);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral("Quorl"));
    box->setText(message);
    box->setInformativeText(informative);
    // The message stands out in bold above its explanation.
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return box;
}

QMessageBox *quitAlertBox(QuitAlert alert, QWidget *parent)
{
    const QuitAlertText text = quitAlertText(alert);
    QMessageBox *box = alertBox(QString::fromUtf8(text.message), QString::fromUtf8(text.informative), parent);
    if (text.buttons.empty()) {
        box->setStandardButtons(QMessageBox::Ok);
        return box;
    }
    QPushButton *first = box->addButton(QString::fromUtf8(text.buttons[0]), QMessageBox::RejectRole);
    box->addButton(QString::fromUtf8(text.buttons[1]), QMessageBox::AcceptRole);
    box->setDefaultButton(first);
    box->setEscapeButton(first);
    return box;
}

void AppDelegate::setOpenLink(std::function<void(const QUrl &)> handler)
{
    m_openLink = std::move(handler);
    if (!m_openLink)
        return;
    // A held link may install the handler again while it runs; the links
    // still held go on in order all the same.
    while (!m_held.empty() && m_openLink) {
        const QUrl next = m_held.front();
        m_held.erase(m_held.begin());
        const auto handler = m_openLink;
        handler(next);
    }
}

void AppDelegate::openURLs(const std::vector<QUrl> &urls)
{
    for (const QUrl &url : urls) {
        if (m_openLink && m_held.empty()) {
            const auto handler = m_openLink;
            handler(url);
        } else {
            m_held.push_back(url);
        }
    }
}

void AppDelegate::reopen(const std::vector<QWidget *> &windows)
{
    // A start handed over to this one brings its windows forward: the
    // person asked to see Quorl.
    for (QWidget *window : windows)
        if (window->isVisible() && !window->isMinimized()) {
            window->raise();
            window->activateWindow();
            return;
        }
    for (QWidget *window : windows) {
        if (window->isMinimized()) {
            window->showNormal();
            window->raise();
            window->activateWindow();
            return;
        }
    }
    if (showRecentProjects)
        showRecentProjects();
}

int AppDelegate::ask(QuitAlert alert) const
{
    if (quit.ask)
        return quit.ask(alert);
    QMessageBox *box = quitAlertBox(alert);
    box->exec();
    const QuitAlertText text = quitAlertText(alert);
    int chosen = -1;
    if (const QAbstractButton *clicked = box->clickedButton())
        for (std::size_t index = 0; index < text.buttons.size(); ++index)
            if (clicked->text() == QString::fromUtf8(text.buttons[index]))
                chosen = int(index);
    delete box;
    return chosen;
}

std::function<bool()> AppDelegate::QuitChecks::anyUnderWay(std::vector<std::function<bool()>> underWay)
{
    return [underWay = std::move(underWay)] {
        return std::any_of(underWay.begin(), underWay.end(), [](const auto &check) { return check(); });
    };
}

bool AppDelegate::shouldTerminate()
{
    if (quit.recording && quit.recording()) {
        ask(QuitAlert::recording);
        return false;
    }
    QPointer<AppModel> root = model;
    if (root && !root->shared().dirtyGovernanceEditors.empty()) {
        ask(QuitAlert::unsavedEdit);
        return false;
    }
    if (quit.editedDocuments && quit.editedDocuments()) {
        ask(QuitAlert::editedDocuments);
        return false;
    }
    if (root && !root->saveConversationDrafts() && ask(QuitAlert::draftsUnsaved) != 1)
        return false;
    if (root && root->hasRunningWork() && ask(QuitAlert::runningWork) != 1)
        return false;
    if (root)
        root->shutdown();
    return true;
}

} // namespace quorl
