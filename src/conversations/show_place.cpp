#include "conversations/show_place.h"

#include "record/setup/environment.h"
#include "record/setup/surface.h"
#include "record/store_session.h"
#include "record/types/item.h"
#include "record/types/show.h"
#include "record/vocabulary/text_trimming.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <string_view>

namespace quorl {

namespace {

constexpr std::array<std::string_view, 10> fileExtensions{"mov", "mp4", "m4v", "webm", "gif",
                                                          "png", "jpg", "jpeg", "heic", "pdf"};

// A local path whose extension, lower-cased, is on the list.
std::optional<QUrl> listedFile(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    for (std::string_view listed : fileExtensions)
        if (extension == QLatin1String(listed.data(), qsizetype(listed.size())))
            return QUrl::fromLocalFile(path);
    return std::nullopt;
}

} // namespace

ShowPlace::ShowPlace(const Surface &surface, const std::optional<std::string> &address,
                     const std::optional<std::string> &device)
    : surface(surface.name), kind(surface.kind), target(surface.target)
{
    if (surface.browser)
        browser = BrowserChoice{*surface.browser, surface.browserProfile};
    if (address) {
        std::string trimmed = trimmedOfWhitespaceAndLineBreaks(*address);
        if (!trimmed.empty())
            this->address = std::move(trimmed);
    }
    if (device && !device->empty())
        this->device = device;
}

ShowPlace ShowPlace::of(const Show &show, const Surface &surface, StoreSession &session)
{
    std::optional<std::string> device;
    if (surface.kind == SurfaceKind::simulator) {
        const std::optional<Item> story = session.fetch<Item>(show.storyID);
        if (story && story->environmentID)
            if (const std::optional<Environment> environment = session.fetch<Environment>(*story->environmentID))
                device = environment->simulator;
    }
    return ShowPlace(surface, show.address, device);
}

std::optional<QUrl> ShowPlace::file(const std::string &text)
{
    const std::string trimmed = trimmedOfWhitespaceAndLineBreaks(text);
    if (trimmed.find('\n') != std::string::npos)
        return std::nullopt;
    const QString path = QString::fromStdString(trimmed);
    if (trimmed.starts_with("file://")) {
        const QUrl url(path, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
            return std::nullopt;
        return listedFile(url.toLocalFile());
    }
    if (trimmed.starts_with("~/"))
        return listedFile(QDir::homePath() + path.mid(1));
    if (trimmed.starts_with("/"))
        return listedFile(path);
    return std::nullopt;
}

std::optional<QUrl> ShowPlace::webURL(const std::string &text)
{
    const QUrl url(QString::fromStdString(trimmedOfWhitespaceAndLineBreaks(text)), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QUrl> ShowPlace::url() const
{
    if (address)
        if (std::optional<QUrl> own = webURL(*address))
            return own;
    const std::optional<QUrl> base = webURL(target);
    if (!base)
        return std::nullopt;
    if (address) {
        const QUrl relative(QString::fromStdString(*address), QUrl::StrictMode);
        if (relative.isValid())
            if (std::optional<QUrl> resolved = webURL(base->resolved(relative).toString().toStdString()))
                return resolved;
    }
    return base;
}

std::optional<ShowPlace::Opening> ShowPlace::opening() const
{
    if (address)
        if (std::optional<QUrl> local = file(*address))
            return Opening::file(*local);
    if (std::optional<QUrl> web = url())
        return Opening::web(*web);
    if (kind != SurfaceKind::simulator)
        return std::nullopt;
    std::optional<std::string> link;
    if (address && address->find("://") != std::string::npos && address->find(' ') == std::string::npos)
        link = address;
    return Opening::simulator(device.value_or(target), link);
}

std::optional<std::string> ShowPlace::simulatorID() const
{
    if (kind != SurfaceKind::simulator)
        return std::nullopt;
    return device.value_or(target);
}

std::string ShowPlace::line() const
{
    if (address && file(*address))
        return *address;
    if (std::optional<QUrl> web = url())
        return web->toString().toStdString();
    const std::string name = simulatorID().value_or(target);
    return address ? name + " · " + *address : name;
}

} // namespace quorl
