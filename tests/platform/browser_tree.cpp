#include "browser_tree.h"

#include "core/json/json_value.h"
#include "support/test_paths.h"

#include <fstream>

namespace quorl::testing {

namespace fs = std::filesystem;

BrowserTree::BrowserTree() : m_root(m_directory.path().toStdString())
{
    for (const fs::path &folder : {home(), userApplications(), systemApplications(), flatpakApplications(),
                                   snapApplications(), configHome(), configDir()})
        fs::create_directories(folder);
    qputenv("FAKE_BROWSER_RECORD", QByteArray::fromStdString(recordFile().string()));
}

BrowserPlaces BrowserTree::places() const
{
    const std::string dataDirs = (m_root / "usr" / "share").string() + ":" + (m_root / "flatpak" / "exports" / "share").string()
        + ":" + (m_root / "snapd" / "desktop").string();
    return BrowserPlaces::of({{"XDG_DATA_HOME", (m_root / "data-home").string()},
                              {"XDG_DATA_DIRS", dataDirs},
                              {"XDG_CONFIG_HOME", configHome().string()},
                              {"XDG_CONFIG_DIRS", configDir().string()},
                              {"XDG_CURRENT_DESKTOP", "GNOME"}},
                             home(), "quorl.desktop");
}

void BrowserTree::entry(const fs::path &folder, const std::string &id, const std::string &body) const
{
    file(folder / id, "[Desktop Entry]\nType=Application\n" + body);
}

void BrowserTree::browser(const fs::path &folder, const std::string &id, const std::string &name,
                          const std::string &exec) const
{
    entry(folder, id,
          "Name=" + name + "\nExec=" + testSourcePath("fakes/fake_browser.py") + " " + exec
              + "\nMimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n");
}

void BrowserTree::file(const fs::path &path, const std::string &contents) const
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

std::vector<std::vector<std::string>> BrowserTree::launches() const
{
    std::vector<std::vector<std::string>> result;
    std::ifstream stream(recordFile());
    std::string line;
    while (std::getline(stream, line)) {
        std::vector<std::string> arguments;
        const JSONValue launch = JSONValue::decode(line);
        for (const JSONValue &argument : launch.array())
            arguments.push_back(argument.string().value_or(std::string()));
        result.push_back(std::move(arguments));
    }
    return result;
}

} // namespace quorl::testing
