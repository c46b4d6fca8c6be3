#include "platform/desktop/desktop_entry_catalog.h"

#include "platform/desktop/desktop_entry.h"
#include "platform/desktop/user_base_folder.h"

#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <sstream>

namespace quorl {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view schemePrefix = "x-scheme-handler/";

fs::path resolveProgram(const QString &program)
{
    if (program.contains(QLatin1Char('/')))
        return fs::path(program.toStdString());
    const QString found = QStandardPaths::findExecutable(program);
    return fs::path((found.isEmpty() ? program : found).toStdString());
}

std::vector<std::string> schemesOf(const std::string &mimeTypes)
{
    std::vector<std::string> schemes;
    std::stringstream stream(mimeTypes);
    std::string type;
    while (std::getline(stream, type, ';'))
        if (type.starts_with(schemePrefix))
            schemes.push_back(QString::fromStdString(type.substr(schemePrefix.size())).toLower().toStdString());
    return schemes;
}

void launch(QStringList words)
{
    // Opening a companion application reports nothing when it fails.
    startDetachedWords(std::move(words));
}

} // namespace

DesktopEntryCatalog::DesktopEntryCatalog(std::map<std::string, fs::path> configured, std::vector<fs::path> folders)
    : m_configured(std::move(configured)), m_folders(std::move(folders))
{
}

std::vector<fs::path> DesktopEntryCatalog::standardFolders(const std::map<std::string, std::string> &environment,
                                                           const fs::path &home)
{
    std::vector<fs::path> folders;
    folders.push_back(userBaseFolder(environment, "XDG_DATA_HOME", home / ".local" / "share") / "applications");
    const auto dataDirs = environment.find("XDG_DATA_DIRS");
    const std::string dirs =
        dataDirs != environment.end() && !dataDirs->second.empty() ? dataDirs->second : "/usr/local/share:/usr/share";
    std::stringstream stream(dirs);
    std::string dir;
    while (std::getline(stream, dir, ':'))
        if (!dir.empty())
            folders.push_back(fs::path(dir) / "applications");
    return folders;
}

std::optional<fs::path> DesktopEntryCatalog::locate(const std::string &applicationID,
                                                    const std::optional<fs::path> &folder) const
{
    const std::string fileName = applicationID + std::string(desktopEntrySuffix);
    if (folder) {
        std::error_code error;
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(*folder, error), end; !error && it != end; it.increment(error))
            if (it->path().extension() == desktopEntrySuffix)
                entries.push_back(it->path());
        std::stable_sort(entries.begin(), entries.end());
        for (const fs::path &entry : entries)
            if (entry.filename() == fileName && readDesktopEntry(entry))
                return entry;
        return std::nullopt;
    }
    if (const auto configured = m_configured.find(applicationID); configured != m_configured.end())
        return configured->second;
    for (const fs::path &candidate : m_folders) {
        const fs::path entry = candidate / fileName;
        if (readDesktopEntry(entry))
            return entry;
    }
    return std::nullopt;
}

std::optional<InstalledApplication> DesktopEntryCatalog::describe(const fs::path &location) const
{
    if (location.extension() != desktopEntrySuffix) {
        std::error_code error;
        if (!fs::is_regular_file(location, error))
            return std::nullopt;
        return InstalledApplication{location, location, std::nullopt, {}};
    }
    const auto entry = readDesktopEntry(location);
    if (!entry)
        return std::nullopt;
    InstalledApplication application{location, {}, std::nullopt, {}};
    if (const auto exec = entry->keys.find("Exec"); exec != entry->keys.end()) {
        const QStringList words = execWords(exec->second, std::nullopt);
        if (!words.isEmpty())
            application.executable = resolveProgram(words.front());
    }
    if (const auto version = entry->keys.find("X-AppVersion"); version != entry->keys.end())
        application.version = version->second;
    if (const auto types = entry->keys.find("MimeType"); types != entry->keys.end())
        application.schemes = schemesOf(types->second);
    return application;
}

void DesktopEntryCatalog::open(const InstalledApplication &application) const
{
    const auto entry = application.location.extension() == desktopEntrySuffix ? readDesktopEntry(application.location) : std::nullopt;
    if (entry && entry->keys.contains("Exec"))
        launch(execWords(entry->keys.at("Exec"), std::nullopt));
    else
        launch({QString::fromStdString(application.executable.string())});
}

void DesktopEntryCatalog::openLink(const InstalledApplication &application, const std::string &link) const
{
    const auto entry = application.location.extension() == desktopEntrySuffix ? readDesktopEntry(application.location) : std::nullopt;
    if (entry && entry->keys.contains("Exec"))
        launch(execWords(entry->keys.at("Exec"), link));
    else
        launch({QString::fromStdString(application.executable.string()), QString::fromStdString(link)});
}

} // namespace quorl
