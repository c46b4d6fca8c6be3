#include "conversations/lifecycle/lifecycle_rows.h"

#include "conversations/lifecycle/conversation_lifecycle.h"
#include "conversations/lifecycle/work_format.h"
#include "platform/theme/quorl_theme.h"
#include "record/types/token_count.h"
#include "record/vocabulary/one_line.h"
#include "record/vocabulary/vocabulary_history.h"

#include <QRegularExpression>

#include <cstdio>
#include <vector>

namespace quorl {

std::string ConversationLifecycle::tokensRow(const TokenCount &tokens)
{
    const std::pair<std::int64_t, const char *> parts[] = {
        {tokens.cacheRead, "read from cache"},
        {tokens.cacheWrite, "written to cache"},
        {tokens.input, "sent"},
        {tokens.output, "generated"},
    };
    std::string listed;
    for (const auto &[count, label] : parts) {
        if (count < 1)
            continue;
        if (!listed.empty())
            listed += ", ";
        listed += WorkFormat::tokenCount(count) + " " + label;
    }
    std::string text = WorkFormat::tokenCount(tokens.total());
    if (!listed.empty())
        text += " · " + listed;
    return text;
}

std::string stretchTitle(StretchKind kind)
{
    switch (kind) {
    case StretchKind::working:
        return "Working";
    case StretchKind::waitingForInput:
        return "Waiting for input";
    case StretchKind::waitingToTest:
        return "Waiting to test";
    case StretchKind::runningGate:
        return "Running a gate";
    case StretchKind::backgroundTask:
        return "Background task";
    case StretchKind::heldByLimit:
        return "Held by a usage limit";
    case StretchKind::idle:
        return "Idle";
    case StretchKind::quorlClosed:
        return "Quorl closed";
    case StretchKind::stopped:
        return "Stopped";
    }
    return {};
}

ThemeColour stretchFill(StretchKind kind)
{
    const auto withOpacity = [](QRgb colour, double opacity) {
        return (colour & 0x00ffffffu) | QRgb(opacity * 255 + 0.5) << 24;
    };
    const auto both = [](QRgb colour) { return ThemeColour{colour, colour}; };
    const auto muted = [&withOpacity](double opacity) {
        return ThemeColour{withOpacity(QuorlTheme::muted.light, opacity), withOpacity(QuorlTheme::muted.dark, opacity)};
    };
    switch (kind) {
    case StretchKind::working:
        return both(qRgb(59, 130, 246));
    case StretchKind::waitingForInput:
        return both(qRgb(245, 158, 11));
    case StretchKind::waitingToTest:
        return both(qRgb(236, 72, 153));
    case StretchKind::runningGate:
        return both(qRgb(167, 139, 250));
    case StretchKind::backgroundTask:
        return both(withOpacity(qRgb(125, 211, 252), 0.4));
    case StretchKind::heldByLimit:
        return both(withOpacity(qRgb(239, 68, 68), 0.55));
    case StretchKind::idle:
    case StretchKind::stopped:
        return muted(0.14);
    case StretchKind::quorlClosed:
        return both(qRgba(0, 0, 0, 0));
    }
    return both(qRgba(0, 0, 0, 0));
}

std::vector<std::string> detailLines(std::string_view text)
{
    // One marker at most: a digit run with "." or ")", or a dash, star or
    // bullet, and the white space after it.
    static const QRegularExpression marker(QStringLiteral("^(\\d+[.)]|[-*\u2022])\\s+"));
    std::vector<std::string> kept;
    for (const QString &piece : splitAtLineBreaks(QString::fromUtf8(text.data(), qsizetype(text.size())))) {
        QString line = trimmedOfLineSpace(piece);
        if (const auto match = marker.match(line); match.hasMatch())
            line.remove(0, match.capturedLength());
        if (!line.isEmpty())
            kept.push_back(line.toStdString());
    }
    return kept;
}

std::string homeAbbreviated(std::string_view path, std::string_view home)
{
    while (home.size() > 1 && home.back() == '/')
        home.remove_suffix(1);
    if (home.empty() || home == "/" || !path.starts_with(home))
        return std::string(path);
    const std::string_view rest = path.substr(home.size());
    if (!rest.empty() && rest.front() != '/')
        return std::string(path);
    return "~" + std::string(rest);
}

} // namespace quorl
