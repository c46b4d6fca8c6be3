#include "platform/views/browser_alert.h"

#include "platform/views/plain_message_box.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace quorl {

namespace {

const QString copyLinkName = QStringLiteral("copyLink");

} // namespace

std::unique_ptr<QMessageBox> browserAlertBox(const BrowserOpenFailure &failure, QWidget *parent)
{
    auto box = std::make_unique<PlainMessageBox>(parent);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral("Quorl"));
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(failure.title));
    box->setInformativeText(QString::fromStdString(failure.informativeText()));
    // Profile names and links are the outside world's text: never markup.
    // The title is the alert's bold line.
    if (auto *title = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
    }
    if (auto *details = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        details->setTextFormat(Qt::PlainText);
    // With no Cancel among its buttons the box would find no button for
    // Escape, and Escape and the window's close would do nothing.
    QPushButton *ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    box->addButton(QStringLiteral("Copy Link"), QMessageBox::ActionRole)->setObjectName(copyLinkName);
    return box;
}

void SystemBrowserDesktop::openWithDefault(const QUrl &link, QObject &caller, DesktopOpenFailed failed)
{
    openOnDesktop(link, caller, std::move(failed));
}

void SystemBrowserDesktop::alert(const BrowserOpenFailure &failure)
{
    const std::unique_ptr<QMessageBox> box = browserAlertBox(failure);
    box->exec();
    if (box->clickedButton() && box->clickedButton()->objectName() == copyLinkName)
        QGuiApplication::clipboard()->setText(QString::fromStdString(failure.link));
}

} // namespace quorl
