#include "platform/desktop_entry_catalog.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace quorl {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view entrySuffix = ".desktop";
constexpr std::string_view schemePrefix = "x-scheme-handler/";

struct DesktopEntry {
    std::map<std::string, std::string> keys;
};

std::optional<DesktopEntry> readEntry(const fs::path &path)
{
    std::ifstream stream(path);
    if (!stream)
        return std::nullopt;
    DesktopEntry entry;
    bool inMainGroup = false;
    bool sawMainGroup = false;
    std::string line;
    while (std::getline(stream, line)) {
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            inMainGroup = line == "[Desktop Entry]";
            sawMainGroup |= inMainGroup;
            continue;
        }
        const auto equals = line.find('=');
        if (!inMainGroup || equals == std::string::npos)
            continue;
        const std::string key = QString::fromStdString(line.substr(0, equals)).trimmed().toStdString();
        entry.keys.try_emplace(key, QString::fromStdString(line.substr(equals + 1)).trimmed().toStdString());
    }
    if (!sawMainGroup)
        return std::nullopt;
    return entry;
}

// The words of an Exec line with its field codes taken out; "%u" and "%U"
// become `link` when one is given.
QStringList execWords(const std::string &exec, const std::optional<std::string> &link)
{
    QStringList words = QProcess::splitCommand(QString::fromStdString(exec));
    QStringList result;
    bool linked = false;
    for (const QString &word : words) {
        if (word == QStringLiteral("%u") || word == QStringLiteral("%U") || word == QStringLiteral("%f")
            || word == QStringLiteral("%F")) {
            if (link && !linked)
                result.append(QString::fromStdString(*link));
            linked = true;
            continue;
        }
        if (word.size() == 2 && word.front() == QLatin1Char('%'))
            continue;
        result.append(word);
    }
    if (link && !linked)
        result.append(QString::fromStdString(*link));
    return result;
}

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
    if (words.isEmpty())
        return;
    const QString program = words.takeFirst();
    QProcess::startDetached(program, words);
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
    const auto dataHome = environment.find("XDG_DATA_HOME");
    folders.push_back((dataHome != environment.end() && !dataHome->second.empty() ? fs::path(dataHome->second)
                                                                                   : home / ".local" / "share")
                      / "applications");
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
    const std::string fileName = applicationID + std::string(entrySuffix);
    if (folder) {
        std::error_code error;
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(*folder, error), end; !error && it != end; it.increment(error))
            if (it->path().extension() == entrySuffix)
                entries.push_back(it->path());
        std::stable_sort(entries.begin(), entries.end());
        for (const fs::path &entry : entries)
            if (entry.filename() == fileName && readEntry(entry))
                return entry;
        return std::nullopt;
    }
    if (const auto configured = m_configured.find(applicationID); configured != m_configured.end())
        return configured->second;
    for (const fs::path &candidate : m_folders) {
        const fs::path entry = candidate / fileName;
        if (readEntry(entry))
            return entry;
    }
    return std::nullopt;
}

std::optional<InstalledApplication> DesktopEntryCatalog::describe(const fs::path &location) const
{
    if (location.extension() != entrySuffix) {
        std::error_code error;
        if (!fs::is_regular_file(location, error))
            return std::nullopt;
        return InstalledApplication{location, location, std::nullopt, {}};
    }
    const auto entry = readEntry(location);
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
    const auto entry = application.location.extension() == entrySuffix ? readEntry(application.location) : std::nullopt;
    if (entry && entry->keys.contains("Exec"))
        launch(execWords(entry->keys.at("Exec"), std::nullopt));
    else
        launch({QString::fromStdString(application.executable.string())});
}

void DesktopEntryCatalog::openLink(const InstalledApplication &application, const std::string &link) const
{
    const auto entry = application.location.extension() == entrySuffix ? readEntry(application.location) : std::nullopt;
    if (entry && entry->keys.contains("Exec"))
        launch(execWords(entry->keys.at("Exec"), link));
    else
        launch({QString::fromStdString(application.executable.string()), QString::fromStdString(link)});
}

} // namespace quorl
