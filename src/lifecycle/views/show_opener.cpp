#include "lifecycle/views/show_opener.h"

#include "platform/browsers/browser_opener.h"
#include "platform/desktop/desktop_files.h"
#include "platform/views/plain_message_box.h"

#include <QApplication>
#include <QMessageBox>

#include <filesystem>
#include <system_error>

namespace quorl {

ShowOpener::ShowOpener(BrowserOpener &browsers, DesktopFiles &files, Alert alert)
    : m_browsers(browsers), m_files(files), m_alert(std::move(alert))
{
}

void ShowOpener::open(const ShowPlace::Opening &opening, const std::optional<BrowserChoice> &browser)
{
    using Kind = ShowPlace::Opening::Kind;
    switch (opening.kind) {
    case Kind::web:
        m_browsers.openOrAlert(opening.url, browser);
        return;
    case Kind::simulator:
        m_alert(QString::fromUtf8(noSimulators));
        return;
    case Kind::file:
        if (const std::optional<std::string> reason = refusal(opening.url)) {
            m_alert(QString::fromStdString(*reason));
            return;
        }
        // A press that opens nothing must not pass for a success.
        m_files.open(opening.url, m_answers, [alert = m_alert, file = opening.url.toLocalFile()](const std::string &) {
            alert(QStringLiteral("No application on this computer opens %1.").arg(file));
        });
        return;
    }
}

QString ShowOpener::help(const ShowPlace::Opening &opening, const std::string &browser)
{
    using Kind = ShowPlace::Opening::Kind;
    switch (opening.kind) {
    case Kind::web:
        return QStringLiteral("Open in ") + QString::fromStdString(browser);
    case Kind::simulator:
        return QString::fromUtf8(noSimulators);
    case Kind::file:
        return QStringLiteral("Open the recording");
    }
    return {};
}

std::optional<std::string> ShowOpener::refusal(const QUrl &file)
{
    const std::string path = file.toLocalFile().toStdString();
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!file.isLocalFile() || !std::filesystem::exists(status))
        return path + " is not on this computer.";
    using std::filesystem::perms;
    const bool runnable = (status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none;
    // The extension is checked again here, whoever made the opening.
    if (!std::filesystem::is_regular_file(status) || runnable || !ShowPlace::file(path))
        return path + " is not a recording or an image.";
    return std::nullopt;
}

void ShowOpener::modalAlert(const QString &reason)
{
    PlainMessageBox box(QMessageBox::Warning, QString::fromUtf8(alertTitle), QString::fromUtf8(alertTitle),
                        QMessageBox::Ok, QApplication::activeWindow());
    box.setInformativeText(reason);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

} // namespace quorl
