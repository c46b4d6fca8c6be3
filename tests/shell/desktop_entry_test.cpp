#include "support/test_paths.h"
#include "support/wait_until.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace quorl {
namespace {

// The Exec key's arguments as a desktop reads them: first the key's string
// escapes, then the quoting of each argument.
std::optional<std::vector<std::string>> execArguments(const std::string &entry)
{
    const auto start = entry.find("\nExec=");
    if (start == std::string::npos)
        return std::nullopt;
    const auto end = entry.find('\n', start + 1);
    const std::string raw = entry.substr(start + 6, end - start - 6);
    std::string value;
    for (std::size_t at = 0; at < raw.size(); ++at) {
        if (raw[at] == '\\' && at + 1 < raw.size()) {
            const char next = raw[++at];
            value += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
            value += raw[at];
        }
    }
    std::vector<std::string> arguments;
    std::string current;
    bool quoted = false;
    bool any = false;
    for (std::size_t at = 0; at < value.size(); ++at) {
        const char c = value[at];
        if (quoted && c == '\\' && at + 1 < value.size()) {
            current += value[++at];
        } else if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any || !current.empty())
                arguments.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (quoted)
        return std::nullopt;
    if (any || !current.empty())
        arguments.push_back(current);
    return arguments;
}

std::string desktopEntry(const std::string &binary)
{
    QProcess script;
    script.start(QString::fromStdString(testing::testSourcePath("../scripts/desktop-entry")),
                 {QString::fromStdString(binary)});
    EXPECT_TRUE(script.waitForFinished(30000));
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    return script.readAllStandardOutput().toStdString();
}

TEST(DesktopEntryTest, TheExecKeyStartsTheBinaryWhateverItsPathHolds)
{
    for (const std::string binary : {"/home/me/quorl/build/release/src/quorl", "/home/me/My Projects/quorl/src/quorl",
                                     "/home/me/a \"quoted\" $HOME `x` back\\slash & more/quorl"}) {
        const std::string entry = desktopEntry(binary);
        EXPECT_EQ(execArguments(entry), (std::vector<std::string>{binary, "%U"})) << entry;
        EXPECT_NE(entry.find("MimeType=x-scheme-handler/quorl-native-poc;x-scheme-handler/quorl;"), std::string::npos);
        EXPECT_NE(entry.find("\nIcon=quorl\n"), std::string::npos) << entry;
    }
}

// Without a desktop session xdg-open reads the Exec key itself, taking its
// first word for the program, quotes and all.
TEST(DesktopEntryTest, XdgOpenWithoutADesktopSessionStartsAPlainPathForALink)
{
    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    const std::filesystem::path binary = root / "bin" / "quorl";
    const std::filesystem::path opened = root / "opened";
    std::filesystem::create_directories(binary.parent_path());
    std::filesystem::create_directories(root / "share" / "applications");
    std::filesystem::create_directories(root / "config");
    std::ofstream(binary) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << opened.string() << ".part\"\nmv \""
                          << opened.string() << ".part\" \"" << opened.string() << "\"\n";
    std::filesystem::permissions(binary, std::filesystem::perms::owner_all);
    const std::string entry = desktopEntry(binary.string());
    EXPECT_NE(entry.find("\nExec=" + binary.string() + " %U\n"), std::string::npos) << entry;
    std::ofstream(root / "share" / "applications" / "quorl.desktop") << entry;
    std::ofstream(root / "config" / "mimeapps.list") << "[Default Applications]\nx-scheme-handler/quorl=quorl.desktop\n";

    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("HOME"), folder.path());
    // A display but no desktop: xdg-open's own generic way.
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.path() + QStringLiteral("/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), folder.path() + QStringLiteral("/none"));
    QProcess open;
    open.setProcessEnvironment(environment);
    open.start(QStringLiteral("xdg-open"), {QStringLiteral("quorl://install-pattern/42")});
    ASSERT_TRUE(open.waitForFinished(30000)) << "xdg-open (xdg-utils, which scripts/setup installs) did not run";
    ASSERT_TRUE(testing::waitUntil([&] { return std::filesystem::exists(opened); }))
        << open.readAllStandardError().toStdString();
    std::stringstream arguments;
    arguments << std::ifstream(opened).rdbuf();
    EXPECT_EQ(arguments.str(), "quorl://install-pattern/42\n");
}

} // namespace
} // namespace quorl
