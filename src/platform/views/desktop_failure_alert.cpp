#include "platform/views/desktop_failure_alert.h"

#include "platform/desktop/desktop_opening.h"
#include "platform/desktop/local_file_url.h"
#include "platform/views/plain_message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QUrl>

namespace quorl {

void alertDesktopFailure(const std::string &sentence)
{
    auto *box = new PlainMessageBox(QMessageBox::Warning, QStringLiteral("Quorl"), QString::fromStdString(sentence),
                                    QMessageBox::Ok, QApplication::activeWindow());
    // Paths and links are the outside world's text: never markup.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void openOnDesktopOrAlert(const QUrl &url)
{
    const std::string named = url.isLocalFile() ? localFilePath(url).string()
                                                : url.toString(QUrl::FullyEncoded).toStdString();
    // The application is the caller: the alert is its own, whichever view
    // asked, and it outlives them all.
    openOnDesktop(url, *QCoreApplication::instance(), [named](const std::string &cause) {
        alertDesktopFailure("Quorl could not open " + named + ": " + cause + ".");
    });
}

} // namespace quorl
