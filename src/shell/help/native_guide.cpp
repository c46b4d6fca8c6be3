#include "shell/help/native_guide.h"

#include "core/text/blank_trimming.h"

#include <QString>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <fstream>
#include <sstream>

namespace quorl {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> guideLines(const std::string &text)
{
    // Only line feeds end lines: a carriage return stays with its line.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string guideJoined(const std::vector<std::string> &lines)
{
    std::string joined;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (index > 0)
            joined += '\n';
        joined += lines[index];
    }
    return joined;
}

bool guideStarts(const std::string &line, std::string_view prefix)
{
    return line.starts_with(prefix);
}

std::string guideWithoutAll(std::string text, std::string_view piece)
{
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at))
        text.erase(at, piece.size());
    return text;
}

// Each mermaid block becomes the picture drawn for it: the name of the
// marker ahead of it, else "Diagram" showing "HelpDiagram-unnamed.png".
std::string guideWithDiagrams(const std::string &body)
{
    constexpr std::string_view marker = "<!-- diagram: ";
    std::vector<std::string> kept;
    std::optional<std::string> pending;
    bool skipping = false;
    for (const std::string &line : guideLines(body)) {
        if (skipping) {
            if (guideStarts(line, "```"))
                skipping = false;
            continue;
        }
        if (guideStarts(line, marker)) {
            pending = trimmedOfBlanks(guideWithoutAll(guideWithoutAll(line, marker), " -->"));
            continue;
        }
        if (guideStarts(line, "```mermaid")) {
            kept.push_back("![" + pending.value_or("Diagram") + "](HelpDiagram-" + pending.value_or("unnamed")
                           + ".png)");
            pending.reset();
            skipping = true;
            continue;
        }
        kept.push_back(line);
    }
    return guideJoined(kept);
}

// Every user-perceived character that is neither a letter nor a number
// becomes one "-"; runs and ends are kept as they fall.
std::string guideSlug(const std::string &title)
{
    const QString lower = QString::fromStdString(title).toLower();
    QString slug;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, lower);
    qsizetype start = 0;
    while (characters.toNextBoundary() != -1) {
        const qsizetype end = characters.position();
        const QString character = lower.mid(start, end - start);
        const char32_t first = character.toUcs4().value(0);
        slug += QChar::isLetterOrNumber(first) ? character : QStringLiteral("-");
        start = end;
    }
    return slug.toStdString();
}

std::string guideTrimmed(const std::string &text)
{
    return QString::fromStdString(text).trimmed().toStdString();
}

} // namespace

std::vector<NativeGuide::Topic> NativeGuide::parse(const std::string &text)
{
    std::vector<Topic> topics;
    std::string title = introductionTitle;
    std::vector<std::string> body;
    const auto close = [&] {
        const std::string shown = guideTrimmed(guideWithDiagrams(guideJoined(body)));
        if (!shown.empty())
            topics.push_back({guideSlug(title), title, "# " + title + "\n\n" + shown});
        body.clear();
    };
    for (const std::string &line : guideLines(text)) {
        if (guideStarts(line, "# "))
            continue;
        if (guideStarts(line, "## ")) {
            close();
            title = line.substr(3);
            continue;
        }
        body.push_back(line);
    }
    close();
    return topics;
}

std::vector<NativeGuide::Topic> NativeGuide::fallback()
{
    return {{"missing", "Help is missing",
             "# Help is missing\n\n`Resources/Help/HowQuorlWorks.md` was not found in the app bundle. This is a "
             "packaging bug."}};
}

std::optional<fs::path> NativeGuide::file(const fs::path &resourceFolder)
{
    std::error_code error;
    for (const fs::path &candidate : {resourceFolder / "Help" / fileName, resourceFolder / fileName})
        if (fs::is_regular_file(candidate, error))
            return candidate;
    return std::nullopt;
}

std::vector<NativeGuide::Topic> NativeGuide::load(const fs::path &resourceFolder)
{
    const std::optional<fs::path> found = file(resourceFolder);
    if (!found)
        return fallback();
    std::ifstream stream(*found, std::ios::binary);
    std::ostringstream contents;
    contents << stream.rdbuf();
    if (!stream && !stream.eof())
        return fallback();
    const std::string text = contents.str();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    if (decoder.hasError())
        return fallback();
    return parse(decoded.toStdString());
}

const std::vector<NativeGuide::Topic> &NativeGuide::topics(const fs::path &resourceFolder)
{
    static const std::vector<Topic> loaded = load(resourceFolder);
    return loaded;
}

} // namespace quorl
