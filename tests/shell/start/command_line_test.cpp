#include "shell/start/command_line.h"

#include <gtest/gtest.h>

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

TEST(CommandLineTest, TheHelpAndTheVersionAnswerWhateverStandsBesideThem)
{
    const struct {
        std::vector<std::string> arguments;
        QString begins;
    } cases[] = {
        {{"--help"}, QStringLiteral("Usage: quorl [options] [<link>...]\n")},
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
