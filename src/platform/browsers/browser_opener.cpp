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

void BrowserOpener::openOrAlert(const QUrl &link, const std::optional<BrowserChoice> &choice)
{
    if (!choice) {
        openWithDefault(link);
        return;
    }
    // It catches every failure itself, so nobody needs to await it.
    [[maybe_unused]] auto running = openAndAlert(this, link, *choice);
}

void BrowserOpener::openWithDefault(const QUrl &link)
{
    if (!m_desktop)
        return;
    // The desktop tells its failure only while the opener lives.
    m_desktop->openWithDefault(link, *this, [this, link](const std::string &) {
        alert(std::nullopt, "The system could not open " + absoluteText(link) + ".", link);
    });
}

QCoro::Task<void> BrowserOpener::opening(BrowserPlaces places, std::shared_ptr<SerialExecutor> executor, QUrl link,
                                         BrowserChoice choice)
{
    const std::string text = absoluteText(link);
    // Started outside the co_await: the compiler destroys temporaries of an
    // awaited expression twice.
    QCoro::Task<void> running = executor->run<void>(
        [text, choice = std::move(choice), places] { openInBrowser(text, choice.bundleID, choice.profile, places); });
    co_await std::move(running);
}

QCoro::Task<void> BrowserOpener::openAndAlert(QPointer<BrowserOpener> self, QUrl link, BrowserChoice choice)
{
    std::string failure;
    try {
        auto opened = opening(self->m_places, self->m_executor, link, choice);
        co_await std::move(opened);
        co_return;
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (self)
        self->alert(choice, failure, link);
}

void BrowserOpener::alert(const std::optional<BrowserChoice> &choice, const std::string &failure, const QUrl &link)
{
    if (m_desktop)
        m_desktop->alert({"Couldn’t open the link in " + m_catalog.label(choice), failure, absoluteText(link)});
}

} // namespace quorl
