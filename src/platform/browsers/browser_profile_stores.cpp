#include "platform/browsers/browser_profile_stores.h"

#include "core/json/json_value.h"
#include "core/text/text_lines.h"

#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace quorl {

namespace fs = std::filesystem;

namespace {

// The whole file, or none when there is no file; any other failure to
// read it throws with the system's error code.
std::optional<std::string> readStoreFile(const fs::path &path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        throw std::system_error(errno, std::generic_category(), path.string() + " could not be read");
    }
    std::string contents;
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(descriptor);
            throw std::system_error(error, std::generic_category(), path.string() + " could not be read");
        }
        contents.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    return contents;
}

std::string normalized(const std::string &text)
{
    return QString::fromStdString(text).normalized(QString::NormalizationForm_C).toStdString();
}

} // namespace

std::vector<BrowserProfile> chromiumProfiles(const fs::path &store)
{
    const fs::path file = store / "Local State";
    const auto contents = readStoreFile(file);
    if (!contents)
        return {};
    JSONValue state;
    try {
        state = JSONValue::decode(*contents);
    } catch (const JSONError &error) {
        throw QuorlError(file.string() + " is not JSON: " + error.what());
    }
    const JSONValue &profile = state["profile"];
    const JSONValue &cache = profile["info_cache"];
    if (!profile.isObject() || !cache.isObject())
        throw QuorlError(file.string() + " does not list profiles where Chromium keeps them.");

    std::vector<std::string> order;
    for (const JSONValue &entry : profile["profiles_order"].array()) {
        const auto directory = entry.string();
        if (!directory) {
            order.clear();
            break;
        }
        order.push_back(*directory);
    }

    std::vector<BrowserProfile> profiles;
    for (const auto &[directory, info] : *cache.objectMembers()) {
        if (!info.isObject() || info["is_ephemeral"].boolean())
            continue;
        const auto name = info["name"].string();
        profiles.push_back({directory, name && !name->empty() ? *name : directory});
    }
    const auto position = [&order](const BrowserProfile &profile) {
        return std::find(order.begin(), order.end(), profile.id) - order.begin();
    };
    std::stable_sort(profiles.begin(), profiles.end(), [&](const BrowserProfile &a, const BrowserProfile &b) {
        const auto left = position(a);
        const auto right = position(b);
        if (left != right)
            return left < right;
        return normalized(a.name) < normalized(b.name);
    });
    return profiles;
}

std::vector<BrowserProfile> firefoxProfiles(const fs::path &store)
{
    const fs::path file = store / "profiles.ini";
    const auto contents = readStoreFile(file);
    if (!contents)
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(QByteArrayView(contents->data(), static_cast<qsizetype>(contents->size())));
    if (decoder.hasError())
        throw QuorlError(file.string() + " is not UTF-8 text.");

    std::vector<BrowserProfile> profiles;
    bool inProfile = false;
    qsizetype start = 0;
    for (qsizetype index = 0; index <= text.size(); ++index) {
        if (index < text.size() && !isLineBreak(text[index]))
            continue;
        // A line holds no line break, so trimming drops exactly the spaces
        // and tabs at its ends.
        const QString line = text.mid(start, index - start).trimmed();
        start = index + 1;
        if (line.startsWith(QLatin1Char('['))) {
            inProfile = line.startsWith(QStringLiteral("[Profile"));
        } else if (inProfile && line.startsWith(QStringLiteral("Name="))) {
            const std::string name = line.mid(5).toStdString();
            if (!name.empty())
                profiles.push_back({name, name});
        }
    }
    return profiles;
}

std::string profileReadIssue(std::exception_ptr failure, const std::string &browserName)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::system_error &error) {
        if (error.code() == std::errc::permission_denied)
            return "The system has not let Quorl read " + browserName + "’s profiles";
        return error.what();
    } catch (...) {
        return errorDescription(std::current_exception());
    }
}

} // namespace quorl
