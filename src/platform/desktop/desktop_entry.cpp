#include "platform/desktop/desktop_entry.h"

#include <QProcess>
#include <QString>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace quorl {

namespace fs = std::filesystem;

namespace {

bool isFieldCode(const QString &word)
{
    return word.size() == 2 && word.front() == QLatin1Char('%');
}

bool takesLink(const QString &word)
{
    return word == QStringLiteral("%u") || word == QStringLiteral("%U") || word == QStringLiteral("%f")
        || word == QStringLiteral("%F");
}

} // namespace

std::optional<std::string> DesktopEntry::value(const std::string &key) const
{
    const auto found = keys.find(key);
    if (found == keys.end())
        return std::nullopt;
    return found->second;
}

std::vector<std::string> DesktopEntry::list(const std::string &key) const
{
    std::vector<std::string> items;
    std::stringstream stream(value(key).value_or(std::string()));
    std::string item;
    while (std::getline(stream, item, ';'))
        if (!item.empty())
            items.push_back(item);
    return items;
}

bool DesktopEntry::hidden() const
{
    return value("Hidden") == "true";
}

std::optional<DesktopEntry> readDesktopEntry(const fs::path &path)
{
    std::ifstream stream(path);
    if (!stream)
        return std::nullopt;
    DesktopEntry entry;
    bool inMainGroup = false;
    bool sawMainGroup = false;
    std::string line;
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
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

QStringList execWords(const std::string &exec, const std::optional<std::string> &link)
{
    const QStringList words = QProcess::splitCommand(QString::fromStdString(exec));
    QStringList result;
    bool linked = false;
    for (const QString &word : words) {
        if (takesLink(word)) {
            if (link && !linked)
                result.append(QString::fromStdString(*link));
            linked = true;
            continue;
        }
        if (isFieldCode(word))
            continue;
        result.append(word);
    }
    if (link && !linked)
        result.append(QString::fromStdString(*link));
    return result;
}

std::optional<std::string> startDetachedWords(QStringList words)
{
    if (words.isEmpty())
        return std::string("its entry names no program");
    QProcess process;
    process.setProgram(words.takeFirst());
    process.setArguments(words);
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached())
        return std::nullopt;
    return process.errorString().toStdString();
}

std::vector<DesktopEntryFile> desktopEntryFiles(const std::vector<fs::path> &folders)
{
    std::vector<DesktopEntryFile> files;
    std::set<std::string> seen;
    for (const fs::path &folder : folders) {
        std::vector<fs::path> found;
        std::error_code error;
        for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
             !error && it != end; it.increment(error))
            if (it->path().extension() == desktopEntrySuffix && it->is_regular_file(error))
                found.push_back(it->path());
        // Directory order is the file system's; sorting keeps one result.
        std::sort(found.begin(), found.end());
        for (const fs::path &path : found) {
            std::string id = path.filename().string();
            if (seen.insert(id).second)
                files.push_back({std::move(id), path});
        }
    }
    return files;
}

std::optional<fs::path> desktopEntryFile(const std::vector<fs::path> &folders, const std::string &id)
{
    for (const fs::path &folder : folders) {
        const fs::path path = folder / id;
        std::error_code error;
        if (fs::is_regular_file(path, error))
            return path;
    }
    return std::nullopt;
}

} // namespace quorl
