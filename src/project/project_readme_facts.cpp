#include "project/project_readme_facts.h"

#include "core/files/capped_read.h"
#include "core/quorl_error.h"
#include "project/project_readme.h"

#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>

namespace quorl {

namespace {

// Far above any CLAUDE.md a project keeps.
constexpr qint64 readmeFactsClaudeLimit = 4 * 1024 * 1024;

} // namespace

std::string ProjectReadmeFacts::claudeLine(const std::filesystem::path &project)
{
    // A pipe or device put in the file's place is refused, not waited on:
    // this runs on a pool thread that would otherwise never come back.
    QByteArray bytes;
    try {
        bytes = CappedRead::read(project / "CLAUDE.md", 0, readmeFactsClaudeLimit, CappedPart::beginning).bytes;
    } catch (const QuorlError &) {
        return "Foundation block · missing";
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return "Foundation block · missing";
    static const QRegularExpression marker(QStringLiteral("<!--\\s*quorl:foundation(?:\\s+v\\d+)?\\s*-->"));
    return marker.match(text).hasMatch() ? "Foundation block · present" : "Foundation block · missing";
}

std::string ProjectReadmeFacts::readmeSummary(const std::optional<std::string> &readme)
{
    if (!readme)
        return "Missing";
    if (!ProjectReadme::hasProse(*readme))
        return "Says nothing beyond its title";
    const QString text = QString::fromStdString(*readme);
    qsizetype words = 0;
    bool inWord = false;
    for (const QChar character : text) {
        const bool space = character.isSpace();
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return std::to_string(words) + " words";
}

} // namespace quorl
