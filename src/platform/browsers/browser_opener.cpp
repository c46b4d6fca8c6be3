#include "platform/browsers/browser_opener.h"

#include "core/processes/serial_executor.h"
#include "platform/browsers/browser_catalog.h"
#include "platform/browsers/browser_launch.h"
#include "platform/browsers/browser_profile.h"

#include <QPointer>

namespace quorl {

namespace {

std::string absoluteText(const QUrl &link)
{
    return link.toString(QUrl::FullyEncoded).toStdString();
}

} // namespace

BrowserOpener::BrowserOpener(const BrowserCatalog &catalog, BrowserPlaces places, BrowserDesktop *desktop,
                             QObject *parent)
    : QObject(parent), m_catalog(catalog), m_places(std::move(places)), m_desktop(desktop),
      m_executor(std::make_shared<SerialExecutor>())
{
}

BrowserOpener::~BrowserOpener() = default;

QCoro::Task<void> BrowserOpener::open(QUrl link, std::optional<BrowserChoice> choice)
{
    const std::string text = absoluteText(link);
    if (!choice) {
        if (!m_desktop || !m_desktop->openWithDefault(link))
            throw BrowserOpenError("The system could not open " + text + ".");
        co_return;
    }
    const std::shared_ptr<SerialExecutor> executor = m_executor;
    // Started outside the co_await: the compiler destroys temporaries of an
    // awaited expression twice.
    QCoro::Task<void> running = executor->run<void>(
        [text, choice = *choice, places = m_places] { openInBrowser(text, choice.bundleID, choice.profile, places); });
    co_await std::move(running);
}

void BrowserOpener::openOrAlert(const QUrl &link, const std::optional<BrowserChoice> &choice)
{
    // It catches every failure itself, so nobody needs to await it.
    [[maybe_unused]] auto running = openAndAlert(link, choice);
}

QCoro::Task<void> BrowserOpener::openAndAlert(QUrl link, std::optional<BrowserChoice> choice)
{
    QPointer<BrowserOpener> self(this);
    std::string failure;
    try {
        co_await open(link, choice);
        co_return;
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!self || !m_desktop)
        co_return;
    m_desktop->alert({"Couldn’t open the link in " + m_catalog.label(choice), failure, absoluteText(link)});
}

} // namespace quorl
