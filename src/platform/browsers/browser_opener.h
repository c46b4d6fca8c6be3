#pragma once

#include "platform/browsers/browser_choice.h"
#include "platform/browsers/browser_places.h"
#include "platform/desktop/desktop_opening.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>
#include <string>

namespace quorl {

class BrowserCatalog;
class SerialExecutor;

// What the alert of a failed opening says: the bold title naming the
// choice, the failure's sentence and the link, which the person may copy.
struct BrowserOpenFailure {
    std::string title;
    std::string message;
    std::string link;

    // The sentence, an empty line, then the link.
    std::string informativeText() const { return message + "\n\n" + link; }

    friend bool operator==(const BrowserOpenFailure &, const BrowserOpenFailure &) = default;
};

// What opening a link needs of the desktop: its default handler for a link
// with no choice, and an alert for a failure, offering OK and Copy Link.
class BrowserDesktop {
public:
    virtual ~BrowserDesktop() = default;
    // Returns at once; when no handler opens the link, `failed` hears why,
    // on the main thread and only while `caller` lives.
    virtual void openWithDefault(const QUrl &link, QObject &caller, DesktopOpenFailed failed) = 0;
    virtual void alert(const BrowserOpenFailure &failure) = 0;
};

// Opens links in the chosen browser and profile. Everything is looked up
// afresh for each link, off the main thread; a failure is one sentence.
class BrowserOpener : public QObject {
    Q_OBJECT

public:
    // Without a desktop no link opens with the default handler and no
    // failure is shown.
    BrowserOpener(const BrowserCatalog &catalog, BrowserPlaces places, BrowserDesktop *desktop,
                  QObject *parent = nullptr);
    ~BrowserOpener() override;

    // Returns at once; a failure is shown in the desktop's alert.
    void openOrAlert(const QUrl &link, const std::optional<BrowserChoice> &choice);

private:
    // The desktop answers a link without a choice later, if at all: its
    // handler may stay until the browser it started closes.
    void openWithDefault(const QUrl &link);
    // Holds only values: the opener may go while the browser starts.
    // Throws BrowserOpenError.
    static QCoro::Task<void> opening(BrowserPlaces places, std::shared_ptr<SerialExecutor> executor, QUrl link,
                                     BrowserChoice choice);
    // Reaches the opener only through `self`, which an opener gone
    // meanwhile leaves empty.
    static QCoro::Task<void> openAndAlert(QPointer<BrowserOpener> self, QUrl link, BrowserChoice choice);
    void alert(const std::optional<BrowserChoice> &choice, const std::string &failure, const QUrl &link);

    const BrowserCatalog &m_catalog;
    const BrowserPlaces m_places;
    BrowserDesktop *m_desktop;
    std::shared_ptr<SerialExecutor> m_executor;
};

} // namespace quorl
