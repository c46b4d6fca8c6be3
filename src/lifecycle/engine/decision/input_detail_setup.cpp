#include "lifecycle/engine/decision/input_detail_reads.h"

#include "conversations/lifecycle/lifecycle_time.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/decision/input_kind_words.h"
#include "record/project_store.h"
#include "record/setup/finding.h"

#include <QString>

namespace quorl {

namespace decision {

namespace {

// The finding's `why` is the missing pieces joined with " · ".
std::vector<std::string> missingPieces(const std::string &why)
{
    std::vector<std::string> pieces;
    const QString text = QString::fromStdString(why);
    for (QString piece : text.split(QStringLiteral(" · "))) {
        if (piece.isEmpty())
            continue;
        piece.replace(0, 1, piece.left(1).toUpper());
        pieces.push_back(piece.toStdString());
    }
    return pieces;
}

} // namespace

InputDetail setUpHold(StoreSession &session, const Common &common, Date now)
{
    const Input &input = common.input;
    const auto finding = session.fetch<Finding>(input.aboutID);
    if (!finding)
        throw QuorlError("The finding behind this input is missing from the record.");
    const auto story = session.fetch<Item>(*input.holds);
    if (!story)
        throw QuorlError("The story this input holds is missing from the record.");
    std::string part = finding->what;
    if (finding->part) {
        const std::string_view words = title(*finding->part);
        part = QString::fromUtf8(words.data(), qsizetype(words.size())).toLower().toStdString();
    }
    auto place = placeIn(session, *story);
    if (place == "on main")
        place = "main";

    InputDetail detail;
    detail.kind = InputKind::housekeeping;
    detail.kicker = joinedParts({"Set up", part, "held " + LifecycleTime::age(input.openedAt, now)});
    detail.kickerSymbol = finding->part ? setupPartSymbol(*finding->part) : inputKindSymbol(InputKind::housekeeping);
    detail.title = "Pick-up held until " + part + " are set";
    detail.context = joinedParts({"Next", story->title, place});
    detail.holding = true;
    detail.why = whyIn(session, input, common.first, std::nullopt);
    detail.whySymbol = "hand.raised";
    detail.checksHeading = "Missing";
    detail.checks = missingPieces(finding->why);
    detail.after = "Then the queue picks it up.";
    detail.setUp = finding->part;
    return detail;
}

} // namespace decision

} // namespace quorl
