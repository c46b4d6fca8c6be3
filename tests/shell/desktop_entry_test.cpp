#include "support/test_paths.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <optional>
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

TEST(DesktopEntryTest, TheExecKeyStartsTheBinaryWhateverItsPathHolds)
{
    for (const std::string binary : {"/home/me/quorl/build/release/src/quorl", "/home/me/My Projects/quorl/src/quorl",
                                     "/home/me/a \"quoted\" $HOME `x` back\\slash & more/quorl"}) {
        QProcess script;
        script.start(QString::fromStdString(testing::testSourcePath("../scripts/desktop-entry")),
                     {QString::fromStdString(binary)});
        ASSERT_TRUE(script.waitForFinished(30000));
        ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
        const std::string entry = script.readAllStandardOutput().toStdString();
        EXPECT_EQ(execArguments(entry), (std::vector<std::string>{binary, "%U"})) << entry;
        EXPECT_NE(entry.find("MimeType=x-scheme-handler/quorl-native-poc;x-scheme-handler/quorl;"), std::string::npos);
    }
}

} // namespace
} // namespace quorl
