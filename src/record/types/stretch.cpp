#include "record/types/stretch.h"

#include "core/quorl_error.h"
#include "record/row.h"

#include <algorithm>
#include <chrono>

namespace quorl {
namespace {

Columns encodeStretch(const Stretch &stretch)
{
    return {
        {"subject_kind", sql(stretch.subjectKind)},
        {"subject_id", sqlUUID(stretch.subjectID)},
        {"kind", sql(stretch.kind)},
        {"started_at", sqlDate(stretch.startedAt)},
        {"ended_at", sqlDate(stretch.endedAt)},
        {"input_tokens", SQLValue(stretch.tokens.input)},
        {"output_tokens", SQLValue(stretch.tokens.output)},
        {"cache_read_tokens", SQLValue(stretch.tokens.cacheRead)},
        {"cache_write_tokens", SQLValue(stretch.tokens.cacheWrite)},
    };
}

Stretch decodeStretch(const Row &row)
{
    const auto subjectKind = row.requiredEnum<StretchSubjectKind>("subject_kind");
    const QUuid subjectID = row.uuid("subject_id");
    const auto kind = row.requiredEnum<StretchKind>("kind");
    const Date startedAt = row.date("started_at");
    const auto endedAt = row.optionalDate("ended_at");
    TokenCount tokens;
    tokens.input = row.integer("input_tokens");
    tokens.output = row.integer("output_tokens");
    tokens.cacheRead = row.integer("cache_read_tokens");
    tokens.cacheWrite = row.integer("cache_write_tokens");
    return row.stamped(Stretch(subjectKind, subjectID, kind, startedAt, endedAt, tokens));
}

void validateStretch(const Stretch &stretch)
{
    if ((stretch.subjectKind == StretchSubjectKind::queue) != (stretch.kind == StretchKind::stopped))
        throw QuorlError("Stopped is the queue's category, and the queue's only one.");
    if (stretch.endedAt && *stretch.endedAt < stretch.startedAt)
        throw QuorlError("A stretch cannot end before it starts.");
    if (!stretch.tokens.isValid())
        throw QuorlError("A token count cannot be negative.");
}

} // namespace

Stretch::Stretch(StretchSubjectKind subjectKind, const QUuid &subjectID, StretchKind kind, Date startedAt,
                 std::optional<Date> endedAt, TokenCount tokens)
    : subjectKind(subjectKind), subjectID(subjectID), kind(kind), startedAt(startedAt), endedAt(endedAt), tokens(tokens)
{
}

double Stretch::seconds(std::optional<Date> from, Date to) const
{
    return secondsInWindow(startedAt, endedAt, from, to);
}

double secondsInWindow(Date startedAt, const std::optional<Date> &endedAt, std::optional<Date> from, Date to)
{
    const Date start = from ? std::max(*from, startedAt) : startedAt;
    const Date end = std::min(endedAt.value_or(to), to);
    if (end <= start)
        return 0;
    return std::chrono::duration<double>(end - start).count();
}

const RecordSchema<Stretch> Stretch::schema{"stretches", encodeStretch, decodeStretch, validateStretch};

} // namespace quorl
