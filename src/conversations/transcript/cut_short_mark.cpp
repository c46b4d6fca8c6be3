#include "conversations/transcript/cut_short_mark.h"

#include "conversations/conversation_time.h"
#include "core/files/state_file.h"
#include "core/json/decoding_error.h"
#include "core/quorl_error.h"
#include "core/time/internet_date.h"

#include <array>
#include <string_view>
#include <utility>

namespace quorl {
namespace {

constexpr std::array<std::pair<CutShortMark::Reason, std::string_view>, 4> reasonNames{{
    {CutShortMark::Reason::restart, "restart"},
    {CutShortMark::Reason::limit, "limit"},
    {CutShortMark::Reason::limitSwitched, "limitSwitched"},
    {CutShortMark::Reason::error, "error"},
}};

std::string_view reasonName(CutShortMark::Reason reason)
{
    for (const auto &[candidate, name] : reasonNames)
        if (candidate == reason)
            return name;
    return {};
}

std::string_view reasonSentence(CutShortMark::Reason reason)
{
    switch (reason) {
    case CutShortMark::Reason::restart:
        return "Quorl was closed while the previous turn was running";
    case CutShortMark::Reason::limit:
        return "The previous turn was cut short by a Claude usage limit, which has since reset";
    case CutShortMark::Reason::limitSwitched:
        return "The previous turn was cut short by a Claude usage limit; this conversation now runs on another "
               "Claude account";
    case CutShortMark::Reason::error:
        break;
    }
    return "The previous turn ended in an error";
}

Date decodeDate(const JSONValue &value, const std::string &path)
{
    const std::string text = decodeString(value, path);
    if (const auto date = parseInternetDate(text))
        return *date;
    throw DecodingError(DecodingError::Kind::dataCorrupted, path, "Expected an ISO 8601 date without fractional seconds.");
}

CutShortMark decodeMark(const JSONValue &value, const std::string &path)
{
    if (!value.isObject())
        throw DecodingError(DecodingError::Kind::typeMismatch, path, "Expected an object but found another kind of value.");
    CutShortMark mark;
    const std::string reason = decodeString(value["reason"], path + ".reason");
    bool known = false;
    for (const auto &[candidate, name] : reasonNames)
        if (name == reason) {
            mark.reason = candidate;
            known = true;
        }
    if (!known)
        throw DecodingError(DecodingError::Kind::dataCorrupted, path + ".reason",
                            "Cannot initialize Reason from invalid String value " + reason);
    mark.at = decodeDate(value["at"], path + ".at");
    if (!value["message"].isNull())
        mark.message = decodeString(value["message"], path + ".message");
    if (!value["resumeAt"].isNull())
        mark.resumeAt = decodeDate(value["resumeAt"], path + ".resumeAt");
    return mark;
}

} // namespace

std::string CutShortMark::resumePrompt() const
{
    return "Continue. " + std::string(reasonSentence(reason)) + ". " + resumeMarker
        + " \u2014 re-check the working tree first, since your last edits may be "
          "partial, and re-run anything that was mid-flight. If the work was already complete, say so briefly and stop.";
}

std::string CutShortMark::line(Date, const QLocale &locale, const QTimeZone &zone) const
{
    // Built in place: GCC 12 at -O2 warns falsely of an overflow in "(" + text.
    std::string when = abbreviatedDateTime(at, locale, zone);
    when.insert(0, 1, '(');
    when += ')';
    switch (reason) {
    case Reason::restart:
        return "Quorl was closed while it ran " + when;
    case Reason::limit: {
        std::string text = "Usage limit " + when;
        if (message)
            text += " \u2014 " + *message;
        if (resumeAt)
            text += "; resumes " + shortTime(*resumeAt, locale, zone);
        return text;
    }
    case Reason::limitSwitched:
        return "Usage limit " + when + "; continuing on another account";
    case Reason::error:
        break;
    }
    return "Ended in an error " + when + (message ? " \u2014 " + *message : std::string());
}

CutShortStore::Contents CutShortStore::read()
{
    const auto text = readStateFile(m_url);
    if (!text)
        return {};
    const JSONValue document = JSONValue::decode(*text);
    const JSONValue::Object *members = document.objectMembers();
    if (!members)
        throw DecodingError(DecodingError::Kind::typeMismatch, "", "Expected an object but found another kind of value.");
    Contents contents;
    for (const auto &[key, value] : *members) {
        const QUuid id = QUuid::fromString(QString::fromStdString(key));
        if (id.isNull())
            continue;
        try {
            contents.marks[id] = decodeMark(value, key);
        } catch (const JSONError &) {
            contents.skipped.push_back(errorDescription(std::current_exception()));
            m_skipped[id] = value;
        }
    }
    return contents;
}

void CutShortStore::write(const CutShortMarks &marks)
{
    JSONValue document = JSONValue::makeObject();
    std::erase_if(m_skipped, [&](const auto &skipped) { return marks.contains(skipped.first); });
    for (const auto &[id, value] : m_skipped)
        document.set(id.toString(QUuid::WithoutBraces).toUpper().toStdString(), value);
    for (const auto &[id, mark] : marks) {
        JSONValue value = JSONValue::makeObject({{"reason", reasonName(mark.reason)}, {"at", formatInternetDate(mark.at)}});
        if (mark.message)
            value.set("message", *mark.message);
        if (mark.resumeAt)
            value.set("resumeAt", formatInternetDate(*mark.resumeAt));
        document.set(id.toString(QUuid::WithoutBraces).toUpper().toStdString(), value);
    }
    writeStateFile(m_url, prettyStateJSON(document));
}

} // namespace quorl
