#include "platform/desktop/desktop_opening.h"

#include <QPointer>
#include <QProcess>
#include <QUrl>

namespace quorl {
namespace {

// xdg-open's exit codes for a file that is missing and for a kind of file
// nothing on the desktop handles.
constexpr int xdgOpenFileMissing = 2;
constexpr int xdgOpenNoHandler = 3;

std::string xdgOpenFailure(int code, QProcess::ExitStatus status)
{
    if (status == QProcess::CrashExit)
        return "xdg-open ended before it opened it";
    if (code == xdgOpenFileMissing)
        return "it is not there";
    if (code == xdgOpenNoHandler)
        return "nothing on this computer is set up to open it";
    return "xdg-open failed (exit code " + std::to_string(code) + ")";
}

} // namespace

void openOnDesktop(const QUrl &url, QObject &caller, DesktopOpenFailed failed)
{
    // Owned by nothing but its own end: the caller going must not end
    // xdg-open, nor the application it may still be starting.
    auto *process = new QProcess;
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // The application xdg-open starts keeps this error output after
    // xdg-open ends: Quorl's own, as a program started from it would have,
    // never a pipe closed behind it.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QPointer<QObject> receiver(&caller);
    auto answer = std::make_shared<DesktopOpenFailed>(std::move(failed));
    QObject::connect(process, &QProcess::finished, process,
                     [process, receiver, answer](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status == QProcess::NormalExit && code == 0)
                             return;
                         const std::string cause = xdgOpenFailure(code, status);
                         if (receiver)
                             (*answer)(cause);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, receiver, answer](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        if (receiver)
            (*answer)("xdg-open could not be started: " + process->errorString().toStdString());
    });
    process->start();
}

} // namespace quorl
