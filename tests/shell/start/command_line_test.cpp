#include "shell/start/command_line.h"

#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorl {
namespace {

std::vector<std::string> withProgram(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "/usr/bin/quorl");
    return arguments;
}

TEST(CommandLineTest, TheProjectAndTheLinksAreTakenAsTheStartAsksForThem)
{
    const struct {
        const char *name;
        std::vector<std::string> arguments;
        std::optional<std::string> project;
        std::vector<std::string> urls;
    } cases[] = {
        {"nothing", {}, std::nullopt, {}},
        {"a relative folder", {"--project", "shop"}, "/work/shop", {}},
        {"an absolute folder", {"--project=/srv/shop"}, "/srv/shop", {}},
        {"the first of two folders", {"--project", "/a", "--project", "/b"}, "/a", {}},
        {"a folder named in UTF-8", {"--project", "caf\xc3\xa9"}, "/work/caf\xc3\xa9", {}},
        {"a trailing --project", {"--project"}, std::nullopt, {}},
        {"links beside a folder",
         {"quorl-native-poc://chat/1", "--project", "/a", "quorl://install-pattern/2"},
         "/a",
         {"quorl-native-poc://chat/1", "quorl://install-pattern/2"}},
    };
    for (const auto &example : cases) {
        const CommandLine line = CommandLine::read(withProgram(example.arguments), "/work");
        EXPECT_FALSE(line.answer) << example.name;
        EXPECT_FALSE(line.error) << example.name << ": " << line.error->toStdString();
        EXPECT_EQ(line.request.project, example.project) << example.name;
        EXPECT_EQ(line.request.urls, example.urls) << example.name;
    }
}

// The desktop's Open With starts the entry with a folder, or a file:// link
// to it (gtk-launch quorl <folder>).
TEST(CommandLineTest, AFolderOrAFileLinkToOneOpensThatProject)
{
    QTemporaryDir temporary;
    const std::filesystem::path root = temporary.path().toStdString();
    std::filesystem::create_directories(root / "my shop");
    std::filesystem::create_directories(root / "other");
    const std::string shop = (root / "my shop").string();
    const auto fileLink = [](const std::filesystem::path &path) {
        return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded).toStdString();
    };
    const std::string link = fileLink(shop);
    const struct {
        const char *name;
        std::vector<std::string> arguments;
        std::string project;
        std::vector<std::string> urls;
    } cases[] = {
        {"a folder", {shop}, shop, {}},
        {"a folder relative to the working folder", {"my shop"}, shop, {}},
        {"a file link", {link}, shop, {}},
        {"a file link beside a conversation link",
         {"quorl-native-poc://chat/1", link},
         shop,
         {"quorl-native-poc://chat/1"}},
        {"--project before a folder", {(root / "other").string(), "--project", shop}, shop, {}},
        {"--project=<folder>", {"--project=" + shop}, shop, {}},
        {"the first of two folders", {shop, (root / "other").string()}, shop, {}},
    };
    for (const auto &example : cases) {
        const CommandLine line = CommandLine::read(withProgram(example.arguments), root);
        EXPECT_FALSE(line.error) << example.name << ": " << line.error->toStdString();
        EXPECT_EQ(line.request.project, example.project) << example.name;
        EXPECT_EQ(line.request.urls, example.urls) << example.name;
        // The model, which opens the project, reads it in one form only.
        EXPECT_EQ(line.modelArguments("quorl"), (std::vector<std::string>{"quorl", "--project", example.project}))
            << example.name;
    }
    EXPECT_EQ(CommandLine::read(withProgram({"quorl-native-poc://chat/1"}), root).modelArguments("quorl"),
              std::vector<std::string>{"quorl"});
    std::ofstream(root / "notes.txt") << "x";
    for (const std::string &file : {fileLink(root / "notes.txt"), (root / "notes.txt").string(), std::string("notes.txt")})
        EXPECT_EQ(CommandLine::read(withProgram({file}), root).error,
                  QStringLiteral("quorl: \"%1\" is not a folder; Quorl opens a folder as a project.")
                      .arg(QString::fromStdString((file == "notes.txt" ? std::filesystem::path(file) : root / "notes.txt").string())))
            << file;
}

// A link that leads nowhere, to nothing or round in a loop, names no folder:
// it was said as an argument the program did not know.
TEST(CommandLineTest, ALinkThatLeadsNowhereIsSaidAsNoFolder)
{
    QTemporaryDir temporary;
    const std::filesystem::path root = temporary.path().toStdString();
    std::filesystem::create_directory_symlink(root / "gone", root / "dangling");
    std::filesystem::create_directory_symlink(root / "round", root / "loop");
    std::filesystem::create_directory_symlink(root / "loop", root / "round");
    for (const std::string name : {"dangling", "loop"})
        for (const std::string &argument : {name, (root / name).string()})
            EXPECT_EQ(CommandLine::read(withProgram({argument}), root).error.value_or(QString()).toStdString(),
                "quorl: \"" + argument + "\" is not a folder; Quorl opens a folder as a project.");
}

// The system reads a name only up to a NUL byte: a file link with an
// encoded one opened the folder named by the part before it.
TEST(CommandLineTest, AFileLinkWithAnEncodedNulByteNamesNoFolder)
{
    QTemporaryDir temporary;
    const std::filesystem::path root = temporary.path().toStdString();
    std::filesystem::create_directories(root / "shop");
    const std::string link = QUrl::fromLocalFile(QString::fromStdString((root / "shop").string()))
                                 .toString(QUrl::FullyEncoded)
                                 .toStdString()
        + "%00other";
    const CommandLine line = CommandLine::read(withProgram({link}), root);
    EXPECT_EQ(line.error.value_or(QString()).toStdString(),
        "quorl: \"" + link + "\" is not a folder; Quorl opens a folder as a project.");
    EXPECT_FALSE(line.request.project);
}

// Without a display Qt aborts; the start says so in one line instead,
// unless a platform that needs none is chosen.
TEST(CommandLineTest, ASessionIsMissingOnlyWithoutADisplayOrAChosenPlatform)
{
    const struct {
        std::map<std::string, std::string> environment;
        std::vector<std::string> arguments;
        bool missing;
    } cases[] = {
        {{}, {}, true},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, {"--project", "/a"}, true},
        {{{"DISPLAY", ":0"}}, {}, false},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, {}, false},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, {}, false},
        {{}, {"-platform", "offscreen"}, false},
        {{}, {"--platform=offscreen"}, false},
        {{}, {"-display", ":1"}, false},
    };
    for (const auto &example : cases) {
        const auto missing = CommandLine::missingSession(example.environment, withProgram(example.arguments));
        EXPECT_EQ(missing.has_value(), example.missing) << example.environment.size() << example.arguments.size();
    }
    EXPECT_EQ(
        CommandLine::missingSession({}, withProgram({})),
        QStringLiteral("quorl: Quorl needs a graphical session, and neither DISPLAY nor WAYLAND_DISPLAY is set."));
}

TEST(CommandLineTest, TheHelpAndTheVersionAnswerWhateverStandsBesideThem)
{
    const struct {
        std::vector<std::string> arguments;
        QString begins;
    } cases[] = {
        {{"--help"}, QStringLiteral("Usage: quorl [options] [<folder-or-link>...]\n")},
        {{"-h", "--no-such-option"}, QStringLiteral("Usage: quorl ")},
        {{"--version"}, QStringLiteral("quorl " QUORL_VERSION "\n")},
        {{"not a link", "-v"}, QStringLiteral("quorl " QUORL_VERSION "\n")},
    };
    for (const auto &example : cases) {
        const CommandLine line = CommandLine::read(withProgram(example.arguments), "/work");
        ASSERT_TRUE(line.answer) << example.arguments.front();
        EXPECT_TRUE(line.answer->startsWith(example.begins)) << line.answer->toStdString();
    }
    const QString help = CommandLine::helpText();
    for (const char *option : {"--project <folder>", "-v, --version", "-h, --help", "quorl://install-pattern/<id>"})
        EXPECT_TRUE(help.contains(QString::fromLatin1(option))) << option;
}

TEST(CommandLineTest, WhatCannotBeFollowedIsSaidInASentence)
{
    const struct {
        std::vector<std::string> arguments;
        QString error;
    } cases[] = {
        {{"--bogus"}, QStringLiteral("quorl: Unknown option 'bogus'. Run quorl --help for what this build accepts.")},
        {{"shop"}, QStringLiteral("quorl: unknown argument \"shop\". Run quorl --help for what this build accepts.")},
        {{"c:/shop"},
         QStringLiteral("quorl: unknown argument \"c:/shop\". Run quorl --help for what this build accepts.")},
        // Decoded, a name that is not UTF-8 would name another folder.
        {{"--project", "/srv/caf\xe9"},
         QStringLiteral("quorl: the folder name \"/srv/caf\uFFFD\" is not valid UTF-8 text, which Quorl needs to keep "
                        "it in its lists of projects; rename the folder and open it again.")},
        {{"--project=caf\xe9"},
         QStringLiteral("quorl: the folder name \"caf\uFFFD\" is not valid UTF-8 text, which Quorl needs to keep it "
                        "in its lists of projects; rename the folder and open it again.")},
    };
    for (const auto &example : cases) {
        const CommandLine line = CommandLine::read(withProgram(example.arguments), "/work");
        EXPECT_EQ(line.error, example.error) << example.arguments.back();
        EXPECT_FALSE(line.answer);
    }
}

} // namespace
} // namespace quorl
