#include "record/types/input.h"

#include "core/quorl_error.h"
#include "record/row.h"

#include <algorithm>

namespace quorl {
namespace {

Columns encodeInput(const Input &input)
{
    return {
        {"kind", sql(input.kind)},
        {"about_kind", sql(input.aboutKind())},
        {"about_id", sqlUUID(input.aboutID)},
        {"surface_id", sqlUUID(input.surfaceID)},
        {"holds_up", sqlUUID(input.holdsUp)},
        {"opened_at", sqlDate(input.openedAt)},
        {"opened_by", SQLValue(input.openedBy.stored())},
        {"minutes", sqlInteger(input.minutes)},
        {"answered_at", sqlDate(input.answeredAt)},
        {"verdict", sql(input.verdict)},
        {"answer", sqlText(input.answer)},
        {"holds", sqlUUID(input.holds)},
        {"option_id", sqlUUID(input.optionID)},
    };
}

Input decodeInput(const Row &row)
{
    const auto kind = row.requiredEnum<InputKind>("kind");
    const QUuid aboutID = row.uuid("about_id");
    const auto surfaceID = row.optionalUUID("surface_id");
    const auto holdsUp = row.optionalUUID("holds_up");
    const Date openedAt = row.date("opened_at");
    const auto openedBy = row.optionalParty("opened_by");
    if (!openedBy)
        row.fail("opened_by", "present");
    const auto minutes = row.optionalInteger("minutes");
    const auto answeredAt = row.optionalDate("answered_at");
    const auto verdict = row.optionalEnum<InputVerdict>("verdict");
    auto answer = row.optionalText("answer");
    const auto holds = row.optionalUUID("holds");
    const auto optionID = row.optionalUUID("option_id");
    Input input = row.stamped(Input(kind, aboutID, surfaceID, holdsUp, openedAt, *openedBy, minutes, answeredAt,
                                    verdict, std::move(answer), holds, optionID));
    // The subject kind follows from the kind; a row where they disagree was
    // not written by this record.
    if (row.requiredEnum<InputAboutKind>("about_kind") != input.aboutKind())
        throw QuorlError("inputs.about_kind does not match its kind.");
    return input;
}

void validateInput(const Input &input)
{
    if (input.answeredAt.has_value() != input.verdict.has_value())
        throw QuorlError("An input's answer time and verdict go together.");
    if (input.verdict) {
        const auto &allowed = verdicts(input.kind);
        if (std::find(allowed.begin(), allowed.end(), *input.verdict) == allowed.end())
            throw QuorlError("'" + std::string(rawValue(*input.verdict)) + "' is not a verdict on a "
                             + std::string(rawValue(input.kind)) + " input.");
    }
    if (input.minutes && *input.minutes < 0)
        throw QuorlError("An input's minutes are not negative.");
    if (input.holds && input.kind != InputKind::housekeeping)
        throw QuorlError("Only a housekeeping input holds a story.");
    if (input.optionID && input.kind != InputKind::direction && input.kind != InputKind::answer)
        throw QuorlError("Only a direction or an answer picks an option.");
}

} // namespace

Input::Input(InputKind kind, const QUuid &aboutID, std::optional<QUuid> surfaceID, std::optional<QUuid> holdsUp,
             Date openedAt, Party openedBy, std::optional<std::int64_t> minutes, std::optional<Date> answeredAt,
             std::optional<InputVerdict> verdict, std::optional<std::string> answer, std::optional<QUuid> holds,
             std::optional<QUuid> optionID)
    : kind(kind),
      aboutID(aboutID),
      surfaceID(surfaceID),
      holdsUp(holdsUp),
      openedAt(openedAt),
      openedBy(std::move(openedBy)),
      minutes(minutes),
      answeredAt(answeredAt),
      verdict(verdict),
      answer(std::move(answer)),
      holds(holds),
      optionID(optionID)
{
}

const RecordSchema<Input> Input::schema{"inputs", encodeInput, decodeInput, validateInput};

bool anyGreenLight(const std::vector<Input> &inputs)
{
    return std::any_of(inputs.begin(), inputs.end(),
                       [](const Input &input) { return input.kind == InputKind::greenLight; });
}

} // namespace quorl
