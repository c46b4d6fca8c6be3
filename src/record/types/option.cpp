#include "record/types/option.h"

#include "core/quorl_error.h"
#include "record/types/check.h"
#include "record/row.h"

namespace quorl {
namespace {

Columns encodeOption(const Option &option)
{
    return {
        {"about_kind", sql(option.aboutKind)},
        {"about_id", sqlUUID(option.aboutID)},
        {"position", SQLValue(option.position)},
        {"title", SQLValue(option.title)},
        {"detail", SQLValue(option.detail)},
        {"recommended", sqlBool(option.recommended)},
    };
}

Option decodeOption(const Row &row)
{
    const auto aboutKind = row.requiredEnum<OptionAboutKind>("about_kind");
    const QUuid aboutID = row.uuid("about_id");
    const std::int64_t position = row.integer("position");
    std::string title = row.text("title");
    std::string detail = row.text("detail");
    const bool recommended = row.boolean("recommended");
    return row.stamped(Option(aboutKind, aboutID, position, std::move(title), std::move(detail), recommended));
}

void validateOption(const Option &option)
{
    Check::notBlank(option.title, "An option's title");
    Check::oneLine(option.title, "An option's title");
    if (option.position < 0)
        throw QuorlError("An option's position is not negative.");
}

} // namespace

Option::Option(OptionAboutKind aboutKind, const QUuid &aboutID, std::int64_t position, std::string title,
               std::string detail, bool recommended)
    : aboutKind(aboutKind),
      aboutID(aboutID),
      position(position),
      title(std::move(title)),
      detail(std::move(detail)),
      recommended(recommended)
{
}

const RecordSchema<Option> Option::schema{"options", encodeOption, decodeOption, validateOption};

} // namespace quorl
