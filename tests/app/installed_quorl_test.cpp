#include "conversations/conversation_link.h"
#include "core/files/file_access.h"
#include "core/files/resource_folders.h"
#include "governance/governance_matcher.h"
#include "quorl_process_fixture.h"
#include "support/run_task.h"
#include "support/test_paths.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace quorl {
namespace {

namespace fs = std::filesystem;

// The program as its package lays it out: the build's install rules run
// once into a temporary prefix, and the binary there runs on its own files.
// The Claude program the agent SDK brings, a component of its own, is left
// out: the bridge answers the handshake without it.
class InstalledQuorlTest : public testing::QuorlProcessFixture {
protected:
    static void SetUpTestSuite()
    {
        installation = std::make_unique<QTemporaryDir>();
        QProcess install;
        install.start(QStringLiteral(QUORL_CMAKE), {QStringLiteral("--install"), QStringLiteral(QUORL_BUILD_FOLDER),
                                                    QStringLiteral("--component"), QStringLiteral("Unspecified"),
                                                    QStringLiteral("--prefix"), installation->path()});
        if (!install.waitForFinished(240000) || install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0)
            installFailure = "cmake --install failed: " + install.readAllStandardError().toStdString();
    }

    static void TearDownTestSuite() { installation.reset(); }

    void SetUp() override { ASSERT_TRUE(installFailure.empty()) << installFailure; }

    static fs::path prefix() { return installation->path().toStdString(); }
    // A file gzip compressed, as Debian keeps manual pages and changelogs.
    static std::string uncompressed(const fs::path &file)
    {
        QProcess gzip;
        gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), QString::fromStdString(file.string())});
        gzip.waitForFinished(30000);
        EXPECT_EQ(gzip.exitCode(), 0) << file << gzip.readAllStandardError().toStdString();
        return gzip.readAllStandardOutput().toStdString();
    }
    static QString binary() { return QString::fromStdString((prefix() / "bin" / "quorl").string()); }

    // No display of any kind, as over SSH or in a package's checks.
    QProcessEnvironment withoutDisplay() const
    {
        QProcessEnvironment given = environment();
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            given.remove(QString::fromLatin1(name));
        return given;
    }

    static inline std::unique_ptr<QTemporaryDir> installation;
    static inline std::string installFailure;
};

TEST_F(InstalledQuorlTest, TheHelpAndTheVersionNeedNoDisplay)
{
    const struct {
        QString argument;
        QByteArray printed;
    } cases[] = {
        {QStringLiteral("--help"), "Usage: quorl [options] [<folder-or-link>...]"},
        {QStringLiteral("-h"), "--project <folder>"},
        {QStringLiteral("--version"), "quorl " QUORL_VERSION "\n"},
    };
    for (const auto &[argument, printed] : cases) {
        QProcess &quorl = start(binary(), {argument}, withoutDisplay());
        ASSERT_TRUE(quorl.waitForFinished(30000)) << argument.toStdString();
        EXPECT_EQ(quorl.exitStatus(), QProcess::NormalExit) << argument.toStdString();
        EXPECT_EQ(quorl.exitCode(), 0) << argument.toStdString() << quorl.readAllStandardError().toStdString();
        EXPECT_TRUE(quorl.readAllStandardOutput().contains(printed)) << argument.toStdString();
    }
}

// Without a display Qt would abort with its plug-in text and status 134.
TEST_F(InstalledQuorlTest, WithoutADisplayTheStartSaysWhyInOneLine)
{
    const struct {
        QStringList arguments;
        int status;
        QByteArray said;
    } cases[] = {
        {{}, 1, "quorl: Quorl needs a graphical session, and neither DISPLAY nor WAYLAND_DISPLAY is set.\n"},
        {{QStringLiteral("--project"), QString::fromStdString(project.string())},
         1,
         "quorl: Quorl needs a graphical session, and neither DISPLAY nor WAYLAND_DISPLAY is set.\n"},
        {{QStringLiteral("--bogus")}, 2, "quorl: Unknown option 'bogus'. Run quorl --help for what this build accepts.\n"},
    };
    for (const auto &[arguments, status, said] : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        QProcess &quorl = start(binary(), arguments, withoutDisplay());
        ASSERT_TRUE(quorl.waitForFinished(30000));
        EXPECT_EQ(quorl.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(quorl.exitCode(), status);
        EXPECT_EQ(quorl.readAllStandardError(), said);
    }
}

// The desktop's Open With starts the entry with the folder, as a file://
// link where the entry takes links; either opens that folder's project
// on the first start as --project does.
TEST_F(InstalledQuorlTest, AFolderGivenAloneOrAsAFileLinkOpensItsProject)
{
    const QString folder = QString::fromStdString(project.string());
    for (const QString &argument : {folder, QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded)}) {
        SCOPED_TRACE(argument.toStdString());
        QProcess &quorl = start(binary(), {argument}, environment());
        EXPECT_TRUE(waitForOutput(quorl, "quorl: opened project " + folder.toUtf8()))
            << quorl.readAllStandardError().toStdString();
        terminate(quorl);
    }
}

TEST_F(InstalledQuorlTest, TheDesktopFindsTheEntryTheIconsTheDescriptionAndTheManual)
{
    const fs::path share = prefix() / "share";
    const std::string entry = readWholeFile(share / "applications" / "quorl.desktop");
    EXPECT_NE(entry.find("\nExec=" + binary().toStdString() + " %U\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=quorl\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nKeywords="), std::string::npos) << entry;
    // Open With on a folder, as the README says, and the two link schemes.
    EXPECT_NE(entry.find("\nMimeType=x-scheme-handler/quorl-native-poc;x-scheme-handler/quorl;inode/directory;\n"),
              std::string::npos)
        << entry;
    for (const int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const QImage icon(QString::fromStdString((share / "icons/hicolor" / name / "apps/quorl.png").string()));
        EXPECT_EQ(icon.size(), QSize(size, size)) << name;
    }
    EXPECT_TRUE(fs::is_regular_file(share / "icons/hicolor/scalable/apps/quorl.svg"));
    const std::string metainfo = readWholeFile(share / "metainfo" / "app.quorl.Quorl.metainfo.xml");
    EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">quorl.desktop</launchable>"), std::string::npos);
    EXPECT_NE(metainfo.find("<release version=\"" QUORL_VERSION "\" date=\""), std::string::npos);
    for (const char *element : {"<project_license>", "<developer_name>", "<screenshot type=\"default\">"})
        EXPECT_NE(metainfo.find(element), std::string::npos) << element;
    const std::string manual = uncompressed(share / "man" / "man1" / "quorl.1.gz");
    EXPECT_NE(manual.find(".TH QUORL \"1\""), std::string::npos) << manual.substr(0, 400);
    for (const char *part : {"\\-\\-project", ".SH \"SIGNING IN\"", ".SH ENVIRONMENT", "QUORL_NATIVE_STATE_DIR",
                             ".SH FILES", ".claude/commands"})
        EXPECT_NE(manual.find(part), std::string::npos) << part;
}

TEST_F(InstalledQuorlTest, DebiansDocumentationNamesEveryBundledPackageAndItsLicence)
{
    const fs::path documentation = prefix() / "share" / "doc" / "quorl";
    EXPECT_NE(uncompressed(documentation / "changelog.gz").find("quorl (" QUORL_VERSION ") "), std::string::npos);
    const std::string copyright = readWholeFile(documentation / "copyright");
    EXPECT_TRUE(copyright.starts_with("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
    const std::string programs = (prefix() / "lib" / "quorl").relative_path().string();
    for (const std::string &paragraph :
         {"Files: " + programs + "/ClaudeBridge/node_modules/zod/*\nCopyright: Copyright (c) ",
          "Files: " + programs + "/ClaudeBridge/node_modules/@anthropic-ai/claude-agent-sdk-linux-x64/*\n"})
        EXPECT_NE(copyright.find(paragraph), std::string::npos) << paragraph;
    EXPECT_NE(copyright.find("\nLicense: MIT\n MIT License\n"), std::string::npos);
    // Debian keeps the Apache licence's terms once, in common-licenses.
    EXPECT_NE(copyright.find("\nLicense: Apache-2.0\n On Debian systems, the full text of the Apache-2.0 licence is in "
                             "/usr/share/common-licenses/Apache-2.0.\n"),
              std::string::npos);
    EXPECT_EQ(copyright.find("TERMS AND CONDITIONS FOR USE, REPRODUCTION, AND DISTRIBUTION"), std::string::npos);
}

// A bundled package's licence file holds headings in capitals beside its
// holders' lines; only the holders are its copyright, whose field Debian's
// format reads line by line.
TEST(DebianCopyright, AHoldersLineIsCopyrightAndALicencesHeadingIsNot)
{
    QTemporaryDir folder;
    const fs::path root(folder.path().toStdString());
    const fs::path package = root / "node_modules" / "icu-like";
    fs::create_directories(package);
    std::ofstream(package / "package.json") << R"({"name": "icu-like", "version": "1.0.0", "license": "Unicode-3.0"})";
    std::ofstream(package / "LICENSE") << "UNICODE LICENSE V3\n\nCOPYRIGHT AND PERMISSION NOTICE\n\n"
                                          "Copyright © 1991-2024 Unicode, Inc.\n\n"
                                          "COPYRIGHT AND PERMISSION NOTICE (ICU 58 and later)\n\n"
                                          "COPYRIGHT 2020 ACME\n\nPermission is hereby granted...\n";
    QProcess writer;
    writer.start(QString::fromLatin1(testing::systemPython),
                 {QString::fromStdString(testing::testSourcePath("../scripts/debian-copyright")),
                  QString::fromStdString((root / "copyright").string()), QStringLiteral("usr/lib/quorl"),
                  QString::fromStdString((root / "node_modules").string())});
    ASSERT_TRUE(writer.waitForFinished(30000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    const std::string copyright = readWholeFile(root / "copyright");
    EXPECT_NE(copyright.find("Files: usr/lib/quorl/ClaudeBridge/node_modules/icu-like/*\n"
                             "Copyright: Copyright © 1991-2024 Unicode, Inc.\n COPYRIGHT 2020 ACME\n"
                             "License: Unicode-3.0\n"),
              std::string::npos)
        << copyright;
}

// The package's step reads the program's ELF for the hardening Debian's
// programs get: a small program built with Debian's flags passes, one built
// without any fails naming each that is missing.
TEST(HardeningCheck, APackagedProgramIsHardenedAsDebiansAre)
{
    QTemporaryDir folder;
    const fs::path root(folder.path().toStdString());
    std::ofstream(root / "kept.c") << "#include <stdio.h>\n#include <string.h>\nint main(int argc, char **argv) {\n"
                                      "    char kept[16];\n    strcpy(kept, argc > 1 ? argv[1] : \"x\");\n"
                                      "    puts(kept);\n    return 0;\n}\n";
    const struct {
        const char *name;
        QStringList flags;
        QString refusal;
    } cases[] = {
        {"with Debian's flags",
         {QStringLiteral("-O2"), QStringLiteral("-fstack-protector-strong"), QStringLiteral("-D_FORTIFY_SOURCE=2"),
          QStringLiteral("-fPIE"), QStringLiteral("-pie"), QStringLiteral("-Wl,-z,relro"), QStringLiteral("-Wl,-z,now")},
         QString()},
        {"without them",
         {QStringLiteral("-O0"), QStringLiteral("-fno-stack-protector"), QStringLiteral("-no-pie"),
          QStringLiteral("-Wl,-z,norelro"), QStringLiteral("-Wl,-z,lazy")},
         QStringLiteral("lacks position independence (PIE), read-only relocations (-z relro), immediate binding "
                        "(-z now), the stack protector (-fstack-protector-strong), fortified calls "
                        "(-D_FORTIFY_SOURCE)\n")},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        const QString program = QString::fromStdString((root / each.name).string());
        QProcess compiler;
        compiler.start(QStringLiteral("cc"), each.flags + QStringList{QString::fromStdString((root / "kept.c").string()),
                                                                       QStringLiteral("-o"), program});
        ASSERT_TRUE(compiler.waitForFinished(60000));
        ASSERT_EQ(compiler.exitCode(), 0) << compiler.readAllStandardError().toStdString();
        QProcess check;
        check.start(QString::fromStdString(testing::testSourcePath("../scripts/check-hardening")), {program});
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(check.exitCode(), each.refusal.isEmpty() ? 0 : 1);
        const QString said = QString::fromUtf8(check.readAllStandardError());
        if (each.refusal.isEmpty())
            EXPECT_EQ(said, QString());
        else
            EXPECT_TRUE(said.endsWith(each.refusal)) << said.toStdString();
    }
}

// Debian keeps what differs between machines out of share/, and the npm
// packages' own documentation, tests, command-line programs and tool
// settings are never read. Node runs the bridge's scripts, none of which
// asks for a node of its own by its execute bit.
TEST_F(InstalledQuorlTest, ProgramsLieUnderLibAndThePackagesKeepOnlyWhatRuns)
{
    EXPECT_FALSE(fs::exists(prefix() / "share" / "quorl" / "ClaudeBridge"));
    const fs::path bridge = prefix() / "lib" / "quorl" / "ClaudeBridge";
    ASSERT_TRUE(fs::is_regular_file(bridge / "bridge.mjs"));
    ASSERT_TRUE(fs::is_regular_file(bridge / "node_modules" / "zod" / "package.json"));
    EXPECT_FALSE(fs::exists(bridge / ".gitignore"));
    const QRegularExpression unread(QStringLiteral(
        "^(\\..*|.*\\.(md|map|d\\.ts)|test|tests|example|examples|docs|bin|LICENSE.*|package-lock\\.json)$"));
    for (const auto &entry : fs::recursive_directory_iterator(bridge / "node_modules"))
        EXPECT_FALSE(unread.match(QString::fromStdString(entry.path().filename().string())).hasMatch())
            << entry.path();
    for (const auto &entry : fs::recursive_directory_iterator(bridge))
        if (entry.is_regular_file())
            EXPECT_EQ(entry.status().permissions() & fs::perms::owner_exec, fs::perms::none) << entry.path();
}

TEST_F(InstalledQuorlTest, TheInstalledProgramRunsItsOwnBridgeAndMatcher)
{
    for (const char *file : {"src/app.js", "docs/guide.md"}) {
        fs::create_directories((project / file).parent_path());
        std::ofstream(project / file) << "x";
    }
    const fs::path installed = ResourceFolders::installed(prefix() / "bin");
    ASSERT_EQ(installed, prefix() / "share" / "quorl");
    const fs::path programs = ResourceFolders::installedPrograms(prefix() / "bin");
    ASSERT_EQ(programs, prefix() / "lib" / "quorl");

    // The conversation's link starts the bridge, which loads the agent SDK
    // installed beside it to answer the handshake.
    const Conversation conversation = saveConversation();
    QProcess &quorl = start(binary(),
                            {QStringLiteral("--project"), QString::fromStdString(project.string()),
                             QString::fromStdString(ConversationLink::of(conversation.id))},
                            environment());
    ASSERT_TRUE(waitForOutput(quorl, "quorl: running")) << quorl.readAllStandardError().toStdString();
    EXPECT_TRUE(outputs[&quorl].contains(QByteArray("quorl: resources ") + QByteArray::fromStdString(installed.string())));
    EXPECT_TRUE(logHas("Claude helper started: "));
    EXPECT_NE(log().find(" " + (programs / "ClaudeBridge" / "bridge.mjs").string()), std::string::npos) << log();
    terminate(quorl);

    // The installed matcher, as the program's wiring is given it, with no
    // checkout to fall back on.
    GovernanceMatcherSetup matcher;
    matcher.resources = installed;
    matcher.programs = programs;
    matcher.developmentResources = root / "no checkout";
    matcher.environment = {{"PATH", qEnvironmentVariable("PATH").toStdString()}};
    EXPECT_EQ(testing::runTask(GovernanceMatcher::scan(matcher, project, {"src/**"})),
              (GovernanceScan{{"src/app.js"}, {}}));
}

} // namespace
} // namespace quorl
