#include "project/project_readme.h"

#include "core/files/project_file.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "core/text/blank_trimming.h"
#include "core/text/text_lines.h"
#include "core/text/user_characters.h"
#include "core/text/utf8_text.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace quorl {
namespace {

namespace fs = std::filesystem;

bool isRuleCharacter(QChar character)
{
    return character == u'-' || character == u'*' || character == u'_' || character == u'=' || character == u' ';
}

// The README's bytes, whole or only their beginning, checked as text.
std::optional<std::string> readmeBytes(const fs::path &project, bool beginningOnly)
{
    for (const std::string_view name : ProjectReadme::names) {
        std::optional<std::string> bytes;
        try {
            if (!beginningOnly) {
                bytes = readProjectFile(project, fs::path(name), ProjectReadme::sizeLimit);
            } else if (auto beginning = readProjectFileBeginning(project, fs::path(name), ProjectReadme::sizeLimit)) {
                // A character the limit cut in two is no fault of the file.
                if (beginning->cut)
                    beginning->bytes.resize(beginning->bytes.size() - cutCharacterLength(beginning->bytes));
                bytes = std::move(beginning->bytes);
            }
        } catch (const ProjectFileRefusal &refusal) {
            if (refusal.reason() == ProjectFileRefusal::Reason::outsideProject)
                throw ProjectFileRefusal(refusal.reason(), std::string(ProjectReadme::outsideProject));
            throw;
        }
        if (!bytes)
            continue;
        if (!isValidUTF8(*bytes))
            throw QuorlError((project / name).string() + " is not UTF-8 text, so it was not read.");
        return bytes;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<std::string>> readInBackground(fs::path project, bool beginningOnly)
{
    // A job may end after its caller is gone, so it owns what it fills.
    auto text = std::make_shared<std::optional<std::string>>();
    std::function<void()> reading = [project, beginningOnly, text] { *text = readmeBytes(project, beginningOnly); };
    QCoro::Task<void> read = runInBackground(std::move(reading));
    co_await std::move(read);
    co_return std::move(*text);
}

} // namespace

QCoro::Task<std::optional<std::string>> ProjectReadme::read(fs::path project)
{
    return readInBackground(std::move(project), false);
}

QCoro::Task<std::optional<std::string>> ProjectReadme::readBeginning(fs::path project)
{
    return readInBackground(std::move(project), true);
}

std::optional<std::string> ProjectReadme::readBeginningNow(const fs::path &project)
{
    return readmeBytes(project, true);
}

bool ProjectReadme::hasProse(std::string_view text)
{
    bool inComment = false;
    std::optional<QString> fence;
    for (const QString &raw : linesAtLineBreaks(QString::fromUtf8(text.data(), qsizetype(text.size())))) {
        const QString line = trimmedOfBlanks(raw);
        if (inComment) {
            if (line.contains(QLatin1String("-->")))
                inComment = false;
            continue;
        }
        if (fence) {
            if (line.startsWith(*fence))
                fence.reset();
            continue;
        }
        if (line.startsWith(QLatin1String("```")) || line.startsWith(QLatin1String("~~~"))) {
            fence = line.left(3);
            continue;
        }
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(QLatin1String("![")) || line.startsWith(u'<')) {
            if (line.startsWith(QLatin1String("<!--")) && !line.contains(QLatin1String("-->")))
                inComment = true;
            continue;
        }
        if (line.startsWith(QLatin1String("[![")))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u')') && !line.contains(u' '))
            continue;
        if (!std::all_of(line.begin(), line.end(), isRuleCharacter))
            return true;
    }
    return false;
}

std::optional<std::string> ProjectReadme::quote(const std::optional<std::string> &readme)
{
    if (!readme || !hasProse(*readme))
        return std::nullopt;
    const QString text = QString::fromStdString(*readme).trimmed();
    const auto cut = offsetAfterCharacters(text, qsizetype(quoteLimit));
    if (!cut)
        return text.toStdString();
    QString head = text.left(*cut);
    for (qsizetype index = head.size() - 1; index >= 0; --index) {
        if (isLineBreak(head[index])) {
            head.truncate(index);
            break;
        }
    }
    return head.trimmed().toStdString() + std::string(continues);
}

} // namespace quorl
