#include "conversations/transcript/transcript_line.h"

#include "conversations/transcript/cut_short_mark.h"
#include "conversations/transcript/tag_escape.h"
#include "core/text/qt_text.h"
#include "core/text/unicode_pattern.h"
#include "core/text/user_characters.h"

#include <QRegularExpression>
#include <QStringList>

namespace quorl {
namespace {

qsizetype firstNonWhitespace(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    return start;
}

bool isSpace(QChar character)
{
    return character == QLatin1Char('\t') || character.category() == QChar::Separator_Space;
}

// Trims spaces and tabs but keeps line breaks.
QString trimmedSpaces(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpace(text.at(start)))
        ++start;
    while (end > start && isSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// The first meaningful line of a text, cut to one sentence and to at most
// 120 characters.
QString headlineOf(const QString &text)
{
    QString line;
    for (const QString &piece : text.split(QLatin1Char('\n'))) {
        line = trimmedSpaces(piece);
        if (!line.isEmpty())
            break;
    }
    while (!line.isEmpty() && QStringLiteral("#>-*").contains(line.front()))
        line = trimmedSpaces(line.mid(1));
    const qsizetype stop = line.indexOf(QLatin1String(". "));
    if (stop >= 0)
        line = line.left(stop) + QLatin1Char('.');
    if (offsetAfterCharacters(line, 120))
        return line.left(*offsetAfterCharacters(line, 119)) + QChar(0x2026);
    return line;
}

std::optional<QString> quotedHeadline(const QString &text)
{
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("> ")))
            return headlineOf(line.mid(2));
    return std::nullopt;
}

QString answerTail(const QString &body)
{
    if (const auto quoted = quotedHeadline(body))
        return QStringLiteral(": ") + *quoted;
    return QStringLiteral(" · ") + headlineOf(body);
}

std::optional<QString> verdictSummary(const QString &body)
{
    static const QRegularExpression sentence =
        unicodePattern(QStringLiteral("verdict on your show of (.+?) \\(show [^)]*\\): ([^\\n]+?)\\.?(\\n|$)"));
    const QRegularExpressionMatch match = sentence.match(body);
    if (!match.hasMatch())
        return std::nullopt;
    const QString verdict = trimmedSpaces(match.captured(2));
    QString word;
    if (verdict == QLatin1String("approved") || verdict == QLatin1String("sent back"))
        word = verdict;
    else if (verdict == QLatin1String("redirect"))
        word = QStringLiteral("redirected");
    else
        word = QStringLiteral("gave ‘") + verdict + QStringLiteral("’ on");
    return QStringLiteral("You ") + word + QStringLiteral(" the show ") + match.captured(1);
}

std::optional<QString> sentBackSummary(const QString &body)
{
    static const QRegularExpression phrase = unicodePattern(QStringLiteral("sent the plan for (.+) back"));
    for (const QString &line : body.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = phrase.match(line);
        if (match.hasMatch())
            return QStringLiteral("You sent back the plan for ") + match.captured(1);
    }
    return std::nullopt;
}

QString gapCount(const QString &body)
{
    qsizetype gaps = 0;
    for (const QString &line : body.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("- ")))
            ++gaps;
    if (gaps == 0)
        return QStringLiteral("no gaps");
    return QString::number(gaps) + (gaps == 1 ? QStringLiteral(" gap") : QStringLiteral(" gaps"));
}

QString personSummary(const QString &kind, const QString &body)
{
    std::optional<QString> special;
    if (kind == QLatin1String("verdict"))
        special = verdictSummary(body);
    else if (kind == QLatin1String("answer"))
        special = QStringLiteral("You answered") + answerTail(body);
    else if (kind == QLatin1String("sent-back"))
        special = sentBackSummary(body);
    return special.value_or(QStringLiteral("You · ") + headlineOf(body));
}

QString agentSummary(const QString &kind, const QString &name, const QString &body)
{
    if (kind == QLatin1String("question")) {
        const QStringList paragraphs = body.split(QLatin1String("\n\n"));
        return name + QStringLiteral(" asks: ") + headlineOf(paragraphs.size() >= 2 ? paragraphs.at(1) : body);
    }
    if (kind == QLatin1String("answer"))
        return name + QStringLiteral(" answered") + answerTail(body);
    if (kind == QLatin1String("review"))
        return name + QStringLiteral(" · ") + gapCount(body) + QStringLiteral(" in the review");
    return name + QStringLiteral(" · ") + headlineOf(body);
}

} // namespace

std::optional<TranscriptLine::Envelope> TranscriptLine::envelope(std::string_view text)
{
    const QString whole = qtext(text);
    if (!QStringView(whole).mid(firstNonWhitespace(whole)).startsWith(QLatin1String("<quorl-agent-message")))
        return std::nullopt;
    // The name ends at a blank or the tag's end, so a longer element name
    // such as "quorl-agent-message-x" is never read as the envelope. The
    // sender escaped its own tags inside the body, so the last closing tag
    // is the envelope's.
    static const QRegularExpression element = unicodePattern(
        QStringLiteral("(?s)^<quorl-agent-message(?=[\\s>])([^>]*)>(.*)</quorl-agent-message>$"));
    const QRegularExpressionMatch match = element.match(whole.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QString attributes = match.captured(1);
    static const QRegularExpression from = unicodePattern(QStringLiteral("\\bfrom=\"([^\"]*)\""));
    static const QRegularExpression kind = unicodePattern(QStringLiteral("\\bkind=\"([^\"]*)\""));
    static const QRegularExpression title = unicodePattern(QStringLiteral("\\btitle=\"([^\"]*)\""));
    const auto attribute = [&attributes](const QRegularExpression &name) {
        return name.match(attributes).captured(1).toStdString();
    };
    return Envelope{attribute(from), attribute(kind), envelopeUnescaped(attribute(title)),
                    envelopeUnescaped(match.captured(2).trimmed().toStdString())};
}

TranscriptLine TranscriptLine::message(const Envelope &envelope)
{
    const QString kind = QString::fromStdString(envelope.kind);
    const QString body = QString::fromStdString(envelope.body);
    QString summary;
    if (envelope.from == "person") {
        summary = personSummary(kind, body);
    } else if (envelope.from == "quorl") {
        const QString headline = headlineOf(body);
        summary = headline.startsWith(QLatin1String("Quorl ")) ? headline : QStringLiteral("Quorl · ") + headline;
    } else {
        const QString name = envelope.title.empty() ? QStringLiteral("Message") : QString::fromStdString(envelope.title);
        summary = agentSummary(kind, name, body);
    }
    return {summary.toStdString(), envelope.body};
}

std::optional<TranscriptLine> TranscriptLine::brief(std::string_view text)
{
    const QString whole = qtext(text);
    const QStringView rest = QStringView(whole).mid(firstNonWhitespace(whole));
    const QLatin1String rolePrefix("# Your role: ");
    if (rest.startsWith(rolePrefix)) {
        const QStringView afterPrefix = rest.mid(rolePrefix.size());
        const qsizetype end = afterPrefix.indexOf(QLatin1Char('\n'));
        QString role = trimmedSpaces(afterPrefix.left(end < 0 ? afterPrefix.size() : end).toString());
        if (role.isEmpty())
            role = QStringLiteral("Role");
        return TranscriptLine{(role + QStringLiteral(" brief")).toStdString(), std::string(text)};
    }
    if (rest.startsWith(QLatin1String("# Shared foundations\n")))
        return TranscriptLine{"Brief", std::string(text)};
    // The resume Quorl sends after a conversation was cut short is its own,
    // not the person's.
    if (rest.startsWith(QLatin1String("Continue. ")) && rest.contains(QLatin1String(CutShortMark::resumeMarker)))
        return TranscriptLine{"Quorl", std::string(text)};
    return std::nullopt;
}

std::string TranscriptLine::headline(std::string_view text)
{
    return headlineOf(qtext(text)).toStdString();
}

} // namespace quorl
