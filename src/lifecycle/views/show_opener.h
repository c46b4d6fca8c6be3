#pragma once

#include "conversations/show_place.h"
#include "platform/browsers/browser_choice.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace quorl {

class BrowserOpener;
class DesktopFiles;

// Carries out a show's opening: a web address goes to the surface's browser
// and profile, a file to the desktop's application for it. What cannot be
// opened is told in the modal alert "Quorl could not open it".
class ShowOpener {
public:
    // Shows the alert with the reason as its informative text.
    using Alert = std::function<void(const QString &reason)>;

    static constexpr const char *alertTitle = "Quorl could not open it";
    static constexpr const char *noSimulators = "Simulators are not available on this computer.";

    ShowOpener(BrowserOpener &browsers, DesktopFiles &files, Alert alert = modalAlert);

    // Returns at once; what the desktop could not open is alerted when it
    // answers, while the opener lives.
    void open(const ShowPlace::Opening &opening, const std::optional<BrowserChoice> &browser);

    // The tooltip of an open button; `browser` is the label of the place's
    // browser choice.
    static QString help(const ShowPlace::Opening &opening, const std::string &browser);

    // Why a file is not handed to the desktop, or none when it may be: it
    // must be there, and be a plain recording, image or PDF that nothing
    // can run.
    static std::optional<std::string> refusal(const QUrl &file);

    BrowserOpener &browsers() const { return m_browsers; }

    static void modalAlert(const QString &reason);

private:
    BrowserOpener &m_browsers;
    DesktopFiles &m_files;
    Alert m_alert;
    // The caller the desktop answers: it goes with the opener.
    QObject m_answers;
};

} // namespace quorl
