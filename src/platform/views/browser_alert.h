#pragma once

#include "platform/browsers/browser_opener.h"

#include <memory>

class QMessageBox;
class QWidget;

namespace quorl {

// The alert of a failed opening: the title naming the choice, the sentence
// and the link, with "OK" and "Copy Link". No system settings pane lifts a
// browser's refusal here, so it never offers one.
std::unique_ptr<QMessageBox> browserAlertBox(const BrowserOpenFailure &failure, QWidget *parent = nullptr);

// Links without a choice go to the desktop's default handler; failures are
// shown modally in the alert.
class SystemBrowserDesktop final : public BrowserDesktop {
public:
    void openWithDefault(const QUrl &link, QObject &caller, DesktopOpenFailed failed) override;
    void alert(const BrowserOpenFailure &failure) override;
};

} // namespace quorl
