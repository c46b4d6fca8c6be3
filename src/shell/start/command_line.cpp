#include "shell/start/command_line.h"

#include "core/text/utf8_text.h"
#include "platform/desktop/local_file_url.h"

#include <QCommandLineParser>
#include <QStringList>
#include <QUrl>

namespace quorl {
namespace {

const QString projectOption = QStringLiteral("project");

// One parser serves the reading and the help (and the manual page made from
// the help), so the options and their texts are written once.
struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Print this text and exit.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Print the version and exit.")};

    Parser()
    {
        parser.setApplicationDescription(QStringLiteral(
            "Quorl runs AI coding agents on your projects and keeps each project's\n"
            "lifecycle record. It opens a window for the given project, or for each\n"
            "project open when it last quit, else the list of recent projects.\n"
            "One Quorl runs per state folder: a second start hands its project and\n"
            "links to the running one and exits. Ctrl+Q quits."));
        parser.addOption({projectOption, QStringLiteral("Open that project folder."), QStringLiteral("folder")});
        parser.addOption(version);
        parser.addOption(help);
        parser.addPositionalArgument(QStringLiteral("folder-or-link"),
                                     QStringLiteral("Open a project folder (or a file:// link to one) as "
                                                    "--project does, a quorl-native-poc://chat/<id> "
                                                    "conversation link or a quorl://install-pattern/<id> link."),
                                     QStringLiteral("[<folder-or-link>...]"));
    }
};

const QString seeHelp = QStringLiteral("Run quorl --help for what this build accepts.");

bool isLink(const QString &argument)
{
    const QUrl link(argument, QUrl::StrictMode);
    // A one-letter scheme is a drive letter, not a link.
    return !argument.startsWith(QLatin1Char('-')) && link.isValid() && link.scheme().size() > 1;
}

// The bytes of the folder named on the command line, looked up again: the
// parser reads text, and a name that is not UTF-8, decoded, names another
// folder. A file:// link's path is its own bytes, percent-encoded.
std::string folderBytes(const std::vector<std::string> &arguments, const QString &folder)
{
    if (const QUrl link(folder, QUrl::StrictMode); link.isLocalFile())
        return localFilePath(link).string();
    const std::string option = "--" + projectOption.toStdString() + "=";
    for (const std::string &argument : arguments) {
        if (QString::fromLocal8Bit(argument) == folder)
            return argument;
        if (argument.starts_with(option) && QString::fromLocal8Bit(argument.substr(option.size())) == folder)
            return argument.substr(option.size());
    }
    return folder.toStdString();
}

bool isFolder(const std::filesystem::path &path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

} // namespace

CommandLine CommandLine::read(const std::vector<std::string> &arguments, const std::filesystem::path &workingFolder)
{
    CommandLine line;
    QStringList given;
    for (const std::string &argument : arguments)
        given.push_back(QString::fromLocal8Bit(argument));
    // A "--project" with no folder after it opens what was open before, as
    // a start without one does.
    if (given.size() > 1 && given.back() == QLatin1String("--project"))
        given.removeLast();
    Parser read;
    const bool parsed = read.parser.parse(given);
    if (read.parser.isSet(read.help)) {
        line.answer = helpText();
        return line;
    }
    if (read.parser.isSet(read.version)) {
        line.answer = QStringLiteral("quorl %1\n").arg(QStringLiteral(QUORL_VERSION));
        return line;
    }
    if (!parsed) {
        line.error = QStringLiteral("quorl: %1 %2").arg(read.parser.errorText(), seeHelp);
        return line;
    }
    // The first folder named wins, as it does for the saved workspace; a
    // folder given with --project comes before one given alone.
    QStringList projects = read.parser.values(projectOption);
    for (const QString &argument : read.parser.positionalArguments()) {
        const bool fileLink = QUrl(argument, QUrl::StrictMode).isLocalFile();
        const std::string bytes = folderBytes(arguments, argument);
        // An absolute path stays itself beside the working folder.
        const std::filesystem::path named = workingFolder / bytes;
        std::error_code error;
        // A link that leads nowhere, to nothing or round in a loop, still
        // names something, which is no folder.
        const bool names
            = fileLink || (!isLink(argument) && std::filesystem::exists(std::filesystem::symlink_status(named, error)));
        // The system reads a name only up to a NUL byte, which a file link
        // can hold encoded: such a name would open the folder before it.
        const bool cut = bytes.find('\0') != std::string::npos;
        if (names && !cut && isFolder(named))
            projects.push_back(argument);
        else if (names) {
            line.error = QStringLiteral("quorl: \"%1\" is not a folder; Quorl opens a folder as a project.")
                             .arg(cut ? argument : QString::fromStdString(replacingInvalidUTF8(bytes)));
            return line;
        } else if (isLink(argument))
            line.request.urls.push_back(argument.toStdString());
        else {
            line.error = QStringLiteral("quorl: unknown argument \"%1\". %2").arg(argument, seeHelp);
            return line;
        }
    }
    if (!projects.isEmpty()) {
        const std::string folder = folderBytes(arguments, projects.front());
        if (!isValidUTF8(folder)) {
            line.error = QStringLiteral("quorl: the folder name \"%1\" is not valid UTF-8 text, which Quorl needs to "
                                        "keep it in its lists of projects; rename the folder and open it again.")
                             .arg(QString::fromStdString(replacingInvalidUTF8(folder)));
            return line;
        }
        line.request.project = (workingFolder / folder).string();
    }
    return line;
}

std::vector<std::string> CommandLine::modelArguments(const std::string &program) const
{
    std::vector<std::string> arguments{program};
    if (request.project) {
        arguments.emplace_back("--" + projectOption.toStdString());
        arguments.push_back(*request.project);
    }
    return arguments;
}

std::optional<QString> CommandLine::missingSession(const std::map<std::string, std::string> &environment,
                                                   const std::vector<std::string> &arguments)
{
    const auto set = [&environment](const char *name) {
        const auto found = environment.find(name);
        return found != environment.end() && !found->second.empty();
    };
    if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM"))
        return std::nullopt;
    // Qt's own options choose a platform, or name the X display.
    for (const std::string &argument : arguments)
        for (const char *option : {"-platform", "--platform", "-display", "--display"})
            if (argument == option || argument.starts_with(std::string(option) + "="))
                return std::nullopt;
    return QStringLiteral("quorl: Quorl needs a graphical session, and neither DISPLAY nor WAYLAND_DISPLAY is set.");
}

QString CommandLine::helpText()
{
    // The parser names the program by the path it was started as, or by a
    // placeholder before the application object exists; the help names it
    // as a person types it.
    QString text = Parser().parser.helpText();
    const QString usage = QStringLiteral("Usage: ");
    const qsizetype name = text.indexOf(usage) + usage.size();
    return text.replace(name, text.indexOf(QStringLiteral(" [options]")) - name, QStringLiteral("quorl"));
}

} // namespace quorl
