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
    return opening(m_desktop, m_places, m_executor, std::move(link), std::move(choice));
}

void BrowserOpener::openOrAlert(const QUrl &link, const std::optional<BrowserChoice> &choice)
{
    // It catches every failure itself, so nobody needs to await it.
    [[maybe_unused]] auto running = openAndAlert(this, link, choice);
}

QCoro::Task<void> BrowserOpener::opening(BrowserDesktop *desktop, BrowserPlaces places,
                                         std::shared_ptr<SerialExecutor> executor, QUrl link,
                                         std::optional<BrowserChoice> choice)
{
    const std::string text = absoluteText(link);
    if (!choice) {
        if (!desktop || !desktop->openWithDefault(link))
            throw BrowserOpenError("The system could not open " + text + ".");
        co_return;
    }
    // Started outside the co_await: the compiler destroys temporaries of an
    // awaited expression twice.
    QCoro::Task<void> running = executor->run<void>(
        [text, choice = *choice, places] { openInBrowser(text, choice.bundleID, choice.profile, places); });
    co_await std::move(running);
}

QCoro::Task<void> BrowserOpener::openAndAlert(QPointer<BrowserOpener> self, QUrl link,
                                              std::optional<BrowserChoice> choice)
{
    std::string failure;
    try {
        auto opened = opening(self->m_desktop, self->m_places, self->m_executor, link, choice);
        co_await std::move(opened);
        co_return;
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!self || !self->m_desktop)
        co_return;
    self->m_desktop->alert(
        {"Couldn’t open the link in " + self->m_catalog.label(choice), failure, absoluteText(link)});
}

} // namespace quorl
