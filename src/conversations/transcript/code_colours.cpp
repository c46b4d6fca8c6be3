#include "conversations/transcript/code_colours.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace quorl {
namespace {

// Longer texts stay plain so colouring never stalls the transcript.
constexpr qsizetype longestColouredText = 199'999;

bool isWordOf(const QString &word, std::initializer_list<const char *> set)
{
    return std::any_of(set.begin(), set.end(), [&word](const char *member) { return word == QLatin1String(member); });
}

bool isDiffLanguage(const QString &word)
{
    return isWordOf(word, {"diff", "patch"});
}

bool isCodeLanguage(const QString &word)
{
    return isWordOf(word, {"swift", "js", "javascript", "jsx", "ts", "typescript", "tsx", "python", "py", "sh", "bash",
                          "zsh", "json", "jsonc", "yaml", "yml", "css", "sql"});
}

bool hasHashComments(const QString &word)
{
    return isWordOf(word, {"python", "py", "sh", "bash", "zsh", "yaml", "yml"});
}

bool isKeyword(const QString &word)
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char *keyword :
             {"let",     "var",    "const",  "func",   "function", "class",  "struct",    "enum",  "protocol", "extension",
              "import",  "from",   "return", "if",     "else",     "guard",  "for",       "while", "switch",   "case",
              "default", "try",    "catch",  "throw",  "throws",   "async",  "await",     "public", "private", "static",
              "final",   "true",   "false",  "nil",    "null",     "undefined", "self",   "this",  "new",      "in",
              "is",      "as",     "def",    "with",   "None",     "True",   "False",     "and",   "or",       "not",
              "pass",    "yield",  "export", "type",   "interface"})
            set.insert(QLatin1String(keyword));
        return set;
    }();
    return words.contains(word);
}

// Calls `visit` with every match of the expression over the whole text;
// an expression that does not compile matches nothing.
template<typename Visit>
void forEachMatch(const ColouredText &text, const QRegularExpression &expression, Visit visit)
{
    if (!expression.isValid())
        return;
    auto matches = expression.globalMatch(text.text());
    while (matches.hasNext())
        visit(matches.next());
}

void colourMatches(ColouredText &text, const QRegularExpression &expression, CodeColour colour)
{
    forEachMatch(text, expression, [&text, colour](const QRegularExpressionMatch &match) {
        text.colour(match.capturedStart(), match.capturedLength(), colour);
    });
}

// The expressions are made once: compiling them took longer than most code
// blocks take to colour.
void colourDiff(ColouredText &text)
{
    static const QRegularExpression added(QStringLiteral("(?m)^\\+.*$"));
    static const QRegularExpression removed(QStringLiteral("(?m)^-.*$"));
    static const QRegularExpression hunk(QStringLiteral("(?m)^@@.*$"));
    static const QRegularExpression header(QStringLiteral("(?m)^(diff |index |--- |\\+\\+\\+ ).*$"));
    colourMatches(text, added, CodeColour::green);
    colourMatches(text, removed, CodeColour::red);
    colourMatches(text, hunk, CodeColour::purple);
    colourMatches(text, header, CodeColour::secondaryLabel);
}

QRegularExpression codeExpression(bool hashComments)
{
    const QString comment = hashComments ? QStringLiteral("#[^\\n]*") : QStringLiteral("//[^\\n]*|/\\*[\\s\\S]*?(?:\\*/|$)");
    return QRegularExpression(
        QStringLiteral("(?<comment>") + comment + QStringLiteral(")|(?<string>")
        + QStringLiteral("\"(?:\\\\.|[^\"\\\\])*(?:\"|$)|'(?:\\\\.|[^'\\\\])*(?:'|$)|`(?:\\\\.|[^`\\\\])*(?:`|$)")
        + QStringLiteral(")|(?<number>\\b\\d+(?:\\.\\d+)?\\b)|(?<word>\\b[A-Za-z_][A-Za-z_0-9]*\\b)"));
}

void colourCode(ColouredText &text, bool hashComments)
{
    static const QRegularExpression withHashComments = codeExpression(true);
    static const QRegularExpression withSlashComments = codeExpression(false);
    forEachMatch(text, hashComments ? withHashComments : withSlashComments, [&text](const QRegularExpressionMatch &match) {
        const qsizetype start = match.capturedStart();
        const qsizetype length = match.capturedLength();
        if (match.capturedStart(QStringLiteral("comment")) >= 0)
            text.colour(start, length, CodeColour::secondaryLabel);
        else if (match.capturedStart(QStringLiteral("string")) >= 0)
            text.colour(start, length, CodeColour::green);
        else if (match.capturedStart(QStringLiteral("number")) >= 0)
            text.colour(start, length, CodeColour::orange);
        else if (isKeyword(match.captured()))
            text.colour(start, length, CodeColour::purple);
    });
}

} // namespace

void ColouredText::colour(qsizetype start, qsizetype length, CodeColour colour)
{
    if (m_colours.empty())
        m_colours.resize(std::size_t(m_text.size()));
    const qsizetype end = std::min(start + length, m_text.size());
    for (qsizetype index = std::max<qsizetype>(start, 0); index < end; ++index)
        m_colours[std::size_t(index)] = colour;
}

std::vector<ColouredText::Run> ColouredText::runs() const
{
    std::vector<Run> runs;
    for (std::size_t index = 0; index < m_colours.size(); ++index) {
        const auto &colour = m_colours[index];
        if (!colour)
            continue;
        if (!runs.empty() && runs.back().colour == *colour && runs.back().start + runs.back().length == qsizetype(index))
            ++runs.back().length;
        else
            runs.push_back({qsizetype(index), 1, *colour});
    }
    return runs;
}

void CodeColours::apply(ColouredText &text, std::string_view language)
{
    const QStringList words =
        QString::fromUtf8(language.data(), qsizetype(language.size())).toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString word = words.isEmpty() ? QString() : words.front();
    if (text.text().size() > longestColouredText)
        return;
    if (isDiffLanguage(word))
        colourDiff(text);
    else if (isCodeLanguage(word))
        colourCode(text, hasHashComments(word));
}

} // namespace quorl
